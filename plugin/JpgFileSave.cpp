/*
 * Saves one video frame as a JPEG file. The plug-in object holds the quality and its stored
 * setting, and createOutputFile makes a job that keeps a reference to that plug-in. The job reads
 * the quality only when save runs, so a change made after the job was created still counts, and
 * the plug-in must outlive its jobs.
 */
#include "plugin/JpgFileSave.h"

#include "core/SettingService.h"
#include "core/TranslateService.h"
#include "media/ImageBuffer.h"
#include "platform/os/PosixFile.h"
#include "plugin/PluginHooks.h"

using namespace std::string_literals;

namespace Plugin {

JpgFileSave::JpgFileSave()
    : OutputPlugin(L"JPEGファイル出力", L"JPEG File (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0\0"s, L"",
                   WritesVideo | HasSetting | CurrentFrameOnly)
{
}

JpgFileSave::~JpgFileSave() = default;

std::shared_ptr<OutputFile> JpgFileSave::createOutputFile(OutputJobSetup setup)
{
    if (!selectOutputPath(setup)) {
        return nullptr;
    }
    return std::make_shared<JpgFileSaveFile>(*this, setup);
}

void JpgFileSave::showSetting()
{
    const auto& input = pluginHooks().inputInteger;
    if (!input) {
        return;
    }
    // An empty result from the dialog leaves the quality as it was.
    if (const auto value = input(name, Translate::TranslateService::translateMessage(L"JPEG品質"), quality, 1, 100)) {
        quality = *value;
    }
}

std::wstring JpgFileSave::getSettingText()
{
    return Translate::TranslateService::translateMessage(L"JPEG品質") + L":" + std::to_wstring(quality);
}

void JpgFileSave::loadConfig(const std::string& sectionName)
{
    // The old storage is dropped while the section still has its former name. config_.name then
    // points into configName_, so the string has to be assigned before its c_str() is taken and
    // must not change while the new storage is in use.
    storage_.reset();
    configName_ = sectionName;
    config_.name = configName_.c_str();
    storage_ = std::make_unique<System::Config::SectionStorage>(config_, Setting::getUserSettingStore());
}

JpgFileSaveFile::JpgFileSaveFile(JpgFileSave& plugin, const OutputJobSetup& setup)
    : OutputFile(plugin, setup), writer_(plugin)
{
}

bool JpgFileSaveFile::save()
{
    const auto image = getVideoFrame(startFrame, 88, false);
    if (!image) {
        return false;
    }
    image->saveToJpegFile(Platform::Os::toFileSystemPath(path), static_cast<std::uint32_t>(writer_.quality));
    return true;
}

}  // namespace Plugin
