#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Config.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"

namespace Plugin {

// The built-in writer "AVIファイル出力": uncompressed DIB frames and PCM stereo.
class AviFileSave : public OutputPlugin {
public:
    AviFileSave();
    ~AviFileSave() override;

    std::shared_ptr<OutputFile> createOutputFile(OutputJobSetup setup) override;
    // The settings dialog comes with the dialog layer; until then nothing opens.
    void showSetting() override;
    std::wstring getSettingText() override;
    // Binds "VideoType" and "AudioType" to the writer's own section.
    void loadConfig(const std::string& sectionName) override;

    std::wstring videoType;
    std::wstring audioType;
    std::wstring settingText;

private:
    std::string configName_;
    System::Config::Section config_;
    System::Config::String videoTypeParameter_{config_, "VideoType", videoType, L"RGB24bit"};
    System::Config::String audioTypeParameter_{config_, "AudioType", audioType, L"PCM16bit"};
    // Last, so that it saves while the parameters still exist.
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

// One AVI output: the range's frames with their sound, written atomically.
class AviFileSaveFile : public OutputFile {
public:
    AviFileSaveFile(AviFileSave& plugin, const OutputJobSetup& setup);
    ~AviFileSaveFile() override;

    bool save() override;

    // Test only: the size after which a RIFF part ends; 0 restores 0x7E000000.
    static void setRiffLimitForTesting(std::uint64_t bytes);

private:
    AviFileSave& writer_;
};

}  // namespace Plugin
