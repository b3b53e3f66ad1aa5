/*
 * Writes a single rendered frame as a PNG, with or without alpha. The writer holds the
 * transparency choice, which the popup changes and the configuration section stores. For an output
 * it asks for a path and makes a file object that refers back to it; saving then renders the start
 * frame in the matching format and encodes it.
 */
#include "plugin/PngFileSave.h"

#include "core/SettingService.h"
#include "core/TranslateService.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "platform/os/PosixFile.h"
#include "plugin/PluginHooks.h"

using namespace std::string_literals;

namespace Plugin {

// The s suffix keeps the whole filter: without it the string would end at the first NUL.
PngFileSave::PngFileSave()
    : OutputPlugin(L"PNGファイル出力", L"PNG File (*.png)\0*.png\0\0"s, L"",
                   WritesVideo | HasSetting | CurrentFrameOnly)
{
}

PngFileSave::~PngFileSave() = default;

std::shared_ptr<OutputFile> PngFileSave::createOutputFile(OutputJobSetup setup)
{
    if (!selectOutputPath(setup)) {
        return nullptr;
    }
    return std::make_shared<PngFileSaveFile>(*this, setup);
}

void PngFileSave::showSetting()
{
    const auto& choose = pluginHooks().choosePopupItem;
    if (!choose) {
        return;
    }
    // Index 0 is the entry with transparency, so the setting's 1 maps to index 0 and its 0 to
    // index 1.
    const int chosen = choose({Translate::TranslateService::translateMessage(L"PNGファイル(透過付き)"),
                               Translate::TranslateService::translateMessage(L"PNGファイル(透過無し)")},
                              transparent == 1 ? 0 : 1);
    // Any other answer, such as -1 for a closed menu, keeps the setting.
    if (chosen == 0 || chosen == 1) {
        transparent = chosen == 0 ? 1 : 0;
    }
}

std::wstring PngFileSave::getSettingText()
{
    return Translate::TranslateService::translateMessage(transparent == 1 ? L"PNGファイル(透過付き)"
                                                                          : L"PNGファイル(透過無し)");
}

void PngFileSave::loadConfig(const std::string& sectionName)
{
    // The old storage goes first because it was built on config_, whose name points into
    // configName_; assigning that string may move its characters. The new storage is made once the
    // name is valid again.
    storage_.reset();
    configName_ = sectionName;
    config_.name = configName_.c_str();
    storage_ = std::make_unique<System::Config::SectionStorage>(config_, Setting::getUserSettingStore());
}

void PngFileSave::writeImage(const Media::ImageBuffer& image, const std::wstring& path)
{
    const auto format = image.format == 87 ? Media::ImageService::PixelFormat::Pbgra32
                                           : Media::ImageService::PixelFormat::Bgr32;
    Media::ImageService::saveToFile(Platform::Os::toFileSystemPath(path), image.pixels.data, image.width,
                                    image.height, image.pitch, format, Media::ImageService::Container::Png, nullptr,
                                    nullptr);
}

// Keeps a reference to the writer, which must outlive this object.
PngFileSaveFile::PngFileSaveFile(PngFileSave& plugin, const OutputJobSetup& setup)
    : OutputFile(plugin, setup), writer_(plugin)
{
}

bool PngFileSaveFile::save()
{
    // The transparency is read now, not when the output was set up, so a change made in between
    // counts.
    const auto image = getVideoFrame(startFrame, writer_.transparent == 1 ? 87 : 88, false);
    if (!image) {
        return false;
    }
    PngFileSave::writeImage(*image, path);
    return true;
}

}  // namespace Plugin
