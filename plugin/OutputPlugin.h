#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Config.h"
#include "plugin/OutputFile.h"

namespace Plugin {

// The frames a job covers, as the scene and the writer's flags give them.
struct OutputRange {
    std::int32_t startFrame = 0;
    // Never below 0.
    std::int32_t frameCount = 0;
    std::int64_t audioStart = 0;
    std::int64_t audioCount = 0;
};

// The save picker's extension as a writer fills it: the texts of its controls by id.
class OutputPickerItems {
public:
    virtual void setItemText(std::int32_t id, const std::wstring& text) = 0;

protected:
    ~OutputPickerItems() = default;
};

// Base of every file writer of the output service. Its "Output.<name>" section
// holds "order" and whatever the writer binds to it.
class OutputPlugin {
public:
    // Writer flags.
    static constexpr std::uint32_t WritesVideo = 1;
    static constexpr std::uint32_t WritesAudio = 2;
    static constexpr std::uint32_t HasSetting = 4;
    static constexpr std::uint32_t CurrentFrameOnly = 8;

    // Controls of the save picker's extension.
    static constexpr std::int32_t SceneSettingButton = 1001;
    static constexpr std::int32_t SettingButton = 1002;
    static constexpr std::int32_t OutputInfoText = 1003;
    static constexpr std::int32_t SettingText = 1004;

    // The filter is NUL-separated (description, pattern list) pairs ended by an empty string.
    OutputPlugin(std::wstring name, std::wstring fileFilter, std::wstring information, std::uint32_t flags);
    // Saves the section into the user settings store.
    virtual ~OutputPlugin();
    OutputPlugin(const OutputPlugin&) = delete;
    OutputPlugin& operator=(const OutputPlugin&) = delete;

    // Asks for the path (selectOutputPath) and builds the job; empty when the
    // user cancelled or the writer refused the path.
    virtual std::shared_ptr<OutputFile> createOutputFile(OutputJobSetup setup) = 0;
    // The base raises "not implement.".
    virtual void showSetting();
    // Shown beside the settings button; the base gives the name.
    virtual std::wstring getSettingText();
    // Called once the section is loaded; the base does nothing.
    virtual void loadConfig(const std::string& sectionName);

    // The picker's extension opened: its buttons' captions and the texts beside them.
    void onInitDialog(OutputPickerItems& items);
    // A button of the extension: its dialog, then the text beside it again.
    void onCommand(OutputPickerItems& items, std::int32_t control);
    // The scene's output size and sound in the scene dialog; kept on OK.
    void showOutputFormatSetting();

    // The registration index becomes the default "order"; loads "Output." + name.
    void initializeConfig(std::int32_t index);

    // Shows the save dialog on the proposed name; false when cancelled. On OK
    // the setup's path is the chosen file.
    bool selectOutputPath(OutputJobSetup& setup);
    // The scene as it is once the picker closed: its "シーンの設定" may have changed the
    // output size and sound.
    static void refreshScene(OutputJobSetup& setup);
    // The name the save dialog proposes.
    std::wstring getDefaultOutputPath(const OutputSceneSettings& scene) const;
    // The folder of the scene's project file with its "/"; empty for an unsaved project.
    static std::wstring getProjectFolder(const OutputSceneSettings& scene);
    // Size, rate, sound and duration of what an output would write now.
    std::wstring getOutputInfoText(const OutputSceneSettings& scene) const;
    // The range of an output of the scene by this writer.
    OutputRange getOutputRange(const OutputSceneSettings& scene) const;

    std::wstring name;
    std::wstring fileFilter;
    std::wstring information;
    std::uint32_t flags = 0;
    std::string sectionName;
    System::Config::Section section;
    std::int32_t order = 0;

private:
    System::Config::Int orderParameter_{section, "order", order, 0};
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

}  // namespace Plugin
