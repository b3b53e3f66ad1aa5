#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Config.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"

namespace Plugin {

// The numbered-file writer "連番ファイル出力": every frame of the range as its own PNG or JPEG.
class SequentialFileSave : public OutputPlugin {
public:
    // File i of a sequence: base + i zero-padded to the digits + "." + extension.
    struct Names {
        // 1 PNG, 2 JPEG.
        int kind = 0;
        std::wstring base;
        // As typed, so shot.PNG gives shot0.PNG.
        std::wstring extension;
        int digits = 1;

        std::wstring pathOf(std::int32_t index) const;
    };

    SequentialFileSave();
    ~SequentialFileSave() override;

    // Asks for a name until it has a png or jpg one, and asks once before overwriting.
    std::shared_ptr<OutputFile> createOutputFile(OutputJobSetup setup) override;
    // The transparency and quality dialog, under the name.
    void showSetting() override;
    std::wstring getSettingText() override;
    void loadConfig(const std::string& sectionName) override;

    // The names of a sequence of `frameCount` files from the chosen path (path variables
    // expanded); none for an extension other than "png" or "jpg" in any case.
    static std::optional<Names> makeNames(const std::wstring& chosenPath, std::int32_t frameCount);
    // The first file of the sequence that exists, or -1.
    static std::int32_t findFirstExisting(const Names& names, std::int32_t frameCount);

    std::int32_t transparent = 1;
    std::int32_t quality = 90;

private:
    std::string configName_;
    System::Config::Section config_;
    System::Config::Int transparentParameter_{config_, "transparent", transparent, 1};
    System::Config::Int qualityParameter_{config_, "quality", quality, 90};
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

class SequentialFileSaveFile : public OutputFile {
public:
    SequentialFileSaveFile(SequentialFileSave& plugin, const OutputJobSetup& setup,
                           const SequentialFileSave::Names& names);
    // Stops at a frame that cannot be rendered (false); the files before it stay.
    bool save() override;

    const SequentialFileSave::Names names;

private:
    SequentialFileSave& writer_;
};

}  // namespace Plugin
