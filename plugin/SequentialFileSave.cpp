/*
 * Exports a frame range as numbered PNG or JPEG files. createOutputFile repeats the save dialog
 * until makeNames accepts the extension and findFirstExisting reports no clash or the user agrees
 * to overwrite, then hands the finished Names to a SequentialFileSaveFile. Its save renders the
 * frames in order and writes each to the path that pathOf builds, reading transparency and quality
 * from the plugin by reference, so the plugin has to outlive the job.
 */
#include "plugin/SequentialFileSave.h"

#include <cwctype>
#include <filesystem>

#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/TranslateService.h"
#include "media/ImageBuffer.h"
#include "platform/os/PosixFile.h"
#include "plugin/PluginHooks.h"
#include "plugin/PngFileSave.h"

using namespace std::string_literals;

namespace Plugin {

namespace {

std::wstring translated(const wchar_t* text)
{
    return Translate::TranslateService::translateMessage(text);
}

}  // namespace

// The s suffix keeps the filter's embedded zeros; a plain literal turned into a string would be
// cut at the first one.
SequentialFileSave::SequentialFileSave()
    : OutputPlugin(L"連番ファイル出力", L"Imaeg File (*.png;*.jpg)\0*.png;*.jpg\0\0"s, L"", WritesVideo | HasSetting)
{
}

SequentialFileSave::~SequentialFileSave() = default;

std::shared_ptr<OutputFile> SequentialFileSave::createOutputFile(OutputJobSetup setup)
{
    auto& hooks = pluginHooks();
    if (!hooks.selectSaveFile) {
        return nullptr;
    }
    const std::int32_t frameCount = getOutputRange(setup.scene).frameCount;
    // In the project's folder; an unsaved project's picker starts where the last one ended.
    std::wstring path = getProjectFolder(setup.scene);
    for (;;) {
        if (!hooks.selectSaveFile(path, name, fileFilter, *this, false)) {
            return nullptr;
        }
        const auto names = makeNames(path, frameCount);
        if (!names) {
            if (hooks.confirm) {
                hooks.confirm(translated(L"対応していないファイル拡張子です"), L"Quelmo Vantor2");
            }
            continue;
        }
        // Without a confirm hook an existing file counts as a refusal, and the dialog opens again.
        if (findFirstExisting(*names, frameCount) >= 0
            && !(hooks.confirm && hooks.confirm(translated(L"同名のファイルが存在しています\n上書きしますか？"),
                                                L"Quelmo Vantor2"))) {
            continue;
        }
        setup.path = path;
        refreshScene(setup);
        return std::make_shared<SequentialFileSaveFile>(*this, setup, *names);
    }
}

void SequentialFileSave::showSetting()
{
    const auto& show = pluginHooks().showImageSaveSetting;
    // The dialog works on copies, so a cancelled one leaves both settings as they were.
    std::int32_t newTransparent = transparent;
    std::int32_t newQuality = quality;
    if (show && show(name, newTransparent, newQuality)) {
        transparent = newTransparent;
        quality = newQuality;
    }
}

std::wstring SequentialFileSave::getSettingText()
{
    return translated(L"PNG透明色") + translated(transparent == 1 ? L"あり" : L"なし") + L" / " + translated(L"JPEG品質")
           + L":" + std::to_wstring(quality);
}

void SequentialFileSave::loadConfig(const std::string& sectionName)
{
    // The old storage is dropped before the section name it was built with changes.
    storage_.reset();
    configName_ = sectionName;
    config_.name = configName_.c_str();
    storage_ = std::make_unique<System::Config::SectionStorage>(config_, Setting::getUserSettingStore());
}

std::wstring SequentialFileSave::Names::pathOf(std::int32_t index) const
{
    // With digits 3, index 7 becomes "007"; a number already as long as digits is left whole.
    std::wstring number = std::to_wstring(index);
    if (number.size() < std::size_t(digits)) {
        number.insert(0, std::size_t(digits) - number.size(), L'0');
    }
    return base + number + L"." + extension;
}

std::optional<SequentialFileSave::Names> SequentialFileSave::makeNames(const std::wstring& chosenPath,
                                                                       std::int32_t frameCount)
{
    const std::wstring path = System::FileName::expandedPath(chosenPath);
    const std::size_t separator = path.find_last_of(L"/\\");
    // A dot in front of the last separator belongs to a folder: /a.b/shot has no extension, while
    // /a/shot.v2.png splits into base /a/shot.v2 and extension png.
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
        return std::nullopt;
    }
    Names names;
    names.extension = path.substr(dot + 1);
    std::wstring lower = names.extension;
    for (wchar_t& c : lower) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    if (lower == L"png") {
        names.kind = 1;
    } else if (lower == L"jpg") {
        names.kind = 2;
    } else {
        return std::nullopt;
    }
    names.base = path.substr(0, dot);
    // One digit more per power of ten; an empty or reversed range still names files with one.
    for (std::int64_t limit = 10; limit <= frameCount; limit *= 10) {
        // 100 frames pass the limits 10 and 100 and get 3 digits, so 000 to 099. The 64-bit limit
        // can step past the largest 32-bit count without overflowing.
        ++names.digits;
    }
    return names;
}

std::int32_t SequentialFileSave::findFirstExisting(const Names& names, std::int32_t frameCount)
{
    for (std::int32_t i = 0; i < frameCount; ++i) {
        // With an error code given, exists reports a failed check instead of throwing, and that
        // path counts as free.
        std::error_code error;
        if (std::filesystem::exists(Platform::Os::toFileSystemPath(names.pathOf(i)), error)) {
            return i;
        }
    }
    return -1;
}

}  // namespace Plugin

namespace Plugin {

SequentialFileSaveFile::SequentialFileSaveFile(SequentialFileSave& plugin, const OutputJobSetup& setup,
                                               const SequentialFileSave::Names& names_)
    : OutputFile(plugin, setup), names(names_), writer_(plugin)
{
}

bool SequentialFileSaveFile::save()
{
    usePipelinedReadAhead();
    for (std::int32_t i = 0; i < frameCount; ++i) {
        if (isAborted()) {
            break;
        }
        // Set before frame i is rendered, so done is the number of files finished so far.
        progress.done.store(static_cast<std::uint32_t>(i), std::memory_order_relaxed);
        progress.total.store(static_cast<std::uint32_t>(frameCount), std::memory_order_relaxed);
        const std::wstring file = names.pathOf(i);
        if (names.kind == 1) {
            // File numbers start at 0 whatever the range: with startFrame 120, file 0 holds frame
            // 120.
            const auto image = getVideoFrame(startFrame + i, writer_.transparent == 1 ? 87 : 88, false);
            if (!image) {
                return false;
            }
            PngFileSave::writeImage(*image, file);
        } else {
            const auto image = getVideoFrame(startFrame + i, 88, false);
            if (!image) {
                return false;
            }
            image->saveToJpegFile(Platform::Os::toFileSystemPath(file), static_cast<std::uint32_t>(writer_.quality));
        }
    }
    // An abort also ends here with true; false is kept for a frame that could not be rendered.
    return true;
}

}  // namespace Plugin
