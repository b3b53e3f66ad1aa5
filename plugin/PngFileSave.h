#pragma once

#include <memory>
#include <string>

#include "core/Config.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"

namespace Media {
class ImageBuffer;
}

namespace Plugin {

// The built-in writer "PNGファイル出力": the cursor frame, with or without alpha.
class PngFileSave : public OutputPlugin {
public:
    PngFileSave();
    ~PngFileSave() override;

    std::shared_ptr<OutputFile> createOutputFile(OutputJobSetup setup) override;
    // A popup menu of the two kinds, with and without transparency.
    void showSetting() override;
    std::wstring getSettingText() override;
    void loadConfig(const std::string& sectionName) override;

    // Format 87 keeps the alpha (premultiplied), 88 writes none.
    static void writeImage(const Media::ImageBuffer& image, const std::wstring& path);

    std::int32_t transparent = 1;

private:
    std::string configName_;
    System::Config::Section config_;
    System::Config::Int transparentParameter_{config_, "transparent", transparent, 1};
    std::unique_ptr<System::Config::SectionStorage> storage_;
};

class PngFileSaveFile : public OutputFile {
public:
    PngFileSaveFile(PngFileSave& plugin, const OutputJobSetup& setup);
    // False without writing when the frame cannot be rendered.
    bool save() override;

private:
    PngFileSave& writer_;
};

}  // namespace Plugin
