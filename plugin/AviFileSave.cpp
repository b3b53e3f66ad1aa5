/*
 * Offers uncompressed AVI export as an output plugin and runs one export from end to end. The
 * plugin object holds the names of the chosen video and audio types, which come from a config
 * section or the settings dialog. The output object keeps a reference to it and turns those names
 * into a format when save() runs, not when it is created. save() then opens an AviFileSaveWriter
 * and hands it callbacks through which the writer pulls frames and sound, asks about aborts and
 * reports progress.
 */
#include "plugin/AviFileSave.h"

#include <atomic>

#include "core/File.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "media/ImageBuffer.h"
#include "plugin/AviFileSaveWriter.h"
#include "plugin/PluginHooks.h"

using namespace std::string_literals;

namespace Plugin {

namespace {

// Shared by the whole process; save() reads it once, so a change reaches only writers built
// afterwards.
std::atomic<std::uint64_t> riffLimit{AviFileSaveWriter::kRiffLimit};

}  // namespace

AviFileSave::AviFileSave()
    : OutputPlugin(L"AVIファイル出力", L"AVI File (*.avi)\0*.avi\0\0"s, L"",
                   WritesVideo | WritesAudio | HasSetting)
{
}

AviFileSave::~AviFileSave() = default;

std::shared_ptr<OutputFile> AviFileSave::createOutputFile(OutputJobSetup setup)
{
    if (!selectOutputPath(setup)) {
        return nullptr;
    }
    return std::make_shared<AviFileSaveFile>(*this, setup);
}

void AviFileSave::showSetting()
{
    const auto& show = pluginHooks().showAviFileSaveDialog;
    if (!show) {
        return;
    }
    // The dialog works on copies, so the stored types change only when it returns true.
    std::wstring video = videoType;
    std::wstring audio = audioType;
    if (show(video, audio)) {
        videoType = video;
        audioType = audio;
    }
}

std::wstring AviFileSave::getSettingText()
{
    settingText = L"Video: " + videoType + L" / Audio: " + audioType;
    return settingText;
}

void AviFileSave::loadConfig(const std::string& sectionName)
{
    // The old storage goes first, while config_ still carries the name it was made with.
    // configName_ is a member so that the characters behind config_.name outlive this call.
    storage_.reset();
    configName_ = sectionName;
    config_.name = configName_.c_str();
    storage_ = std::make_unique<System::Config::SectionStorage>(config_, Setting::getUserSettingStore());
}

AviFileSaveFile::AviFileSaveFile(AviFileSave& plugin, const OutputJobSetup& setup)
    : OutputFile(plugin, setup), writer_(plugin)
{
}

AviFileSaveFile::~AviFileSaveFile() = default;

void AviFileSaveFile::setRiffLimitForTesting(std::uint64_t bytes)
{
    riffLimit.store(bytes == 0 ? AviFileSaveWriter::kRiffLimit : bytes);
}

bool AviFileSaveFile::save()
{
    AviFileSaveFormat format;
    format.width = static_cast<std::uint32_t>(width);
    format.height = static_cast<std::uint32_t>(height);
    format.rate = static_cast<std::uint32_t>(rate);
    format.scale = static_cast<std::uint32_t>(scale);
    format.pixelFormat = AviFileSaveWriter::pixelFormatOf(System::wideToUtf8(writer_.videoType));
    format.sound = hasAudio();
    AviFileSaveWriter::audioFormatOf(System::wideToUtf8(writer_.audioType), format.formatTag,
                                     format.bitsPerSample);
    format.audioRate = static_cast<std::uint32_t>(audioRate);
    format.frameCount = frameCount;

    usePipelinedReadAhead();
    // What exports to this name left when their program was killed mid-write goes before this
    // one writes, and again after it, by when one killed just before it may have aged enough.
    constexpr const char* kPlace = "Plugin::AviFileSaveFile::save";
    System::File::removeAbandonedTemporaries(path, kPlace);
    AviFileSaveWriter writer(format, riffLimit.load());
    writer.open(path);
    AviFileSaveSource source;
    source.start = startFrame;
    source.count = frameCount;
    // RGB24bit frames arrive as the file's rows: the render packs them.
    const std::uint32_t requested = format.pixelFormat == 88 ? Media::kFormatDib24 : format.pixelFormat;
    source.video = [this, requested](std::int32_t frame) { return getVideoFrame(frame, requested, true); };
    // The format is captured by reference, which holds because writeRange() returns before the
    // local goes away.
    source.audio = [this, &format](std::int32_t frame) { return getAudioBlock(frame, format.formatTag); };
    source.aborted = [this] { return isAborted(); };
    source.progress = [this](std::int32_t done, std::int32_t total) {
        progress.done.store(static_cast<std::uint32_t>(done), std::memory_order_relaxed);
        progress.total.store(static_cast<std::uint32_t>(total), std::memory_order_relaxed);
    };
    // An aborted export also returns normally, with the frames written so far in a finished file;
    // a frame that fails to render leaves as an exception instead.
    writer.writeRange(source);
    System::File::removeAbandonedTemporaries(path, kPlace);
    return true;
}

}  // namespace Plugin
