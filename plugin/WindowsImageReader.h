#pragma once

#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"

namespace Plugin {

// PNG, JPEG, GIF and the BMP forms our own reader refuses, through the image service.
class WindowsImageReader : public InputPlugin {
public:
    WindowsImageReader();
    std::shared_ptr<InputFile> createInputFile(const std::wstring& path, std::int32_t track) override;

    class WindowsImageFile : public InputFile {
    public:
        explicit WindowsImageFile(std::wstring path) : path(std::move(path)) {}
        // Frame 0 as straight RGBA; no shared buffer is used.
        std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;

        std::wstring path;
    };
};

}  // namespace Plugin
