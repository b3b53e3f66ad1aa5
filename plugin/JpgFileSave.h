#pragma once

#include <memory>
#include <string>

#include "core/Config.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"

namespace Plugin {

// The built-in writer "JPEGファイル出力": the cursor frame at the chosen quality.
class JpgFileSave : public OutputPlugin {
public:
    JpgFileSave();
    ~JpgFileSave() override;

    std::shared_ptr<OutputFile> createOutputFile(OutputJobSetup setup) override;
    // The quality, 1 .. 100, in a dialog under the name.
    void showSetting() override;
    std::wstring getSettingText() override;
    void loadConfig(const std::string& sectionName) override;

    // 1 .. 100.
    std::int32_t quality = 90;

private:
    std::string configName_;
    System::Config::Section config_;
    System::Config::Int qualityParameter_{config_, "quality", quality, 90};
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

class JpgFileSaveFile : public OutputFile {
public:
    JpgFileSaveFile(JpgFileSave& plugin, const OutputJobSetup& setup);
    // False without writing when the frame cannot be rendered.
    bool save() override;

private:
    JpgFileSave& writer_;
};

}  // namespace Plugin
