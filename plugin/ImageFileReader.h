#pragma once

#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"

namespace Plugin {

// Uncompressed BMP and TGA files, read by our own code into one-frame files.
class ImageFileReader : public InputPlugin {
public:
    ImageFileReader();
    std::shared_ptr<InputFile> createInputFile(const std::wstring& path, std::int32_t track) override;

    class InputBmpImageFile : public InputFile {
    public:
        explicit InputBmpImageFile(std::wstring path) : path(std::move(path)) {}
        bool open();
        std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;

        std::wstring path;
        std::uint32_t dataOffset = 0;
        // A negative header height stores rows from the top.
        bool topDown = false;
    };

    class InputTgaImageFile : public InputFile {
    public:
        explicit InputTgaImageFile(std::wstring path) : path(std::move(path)) {}
        bool open();
        std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;

        std::wstring path;
        std::uint32_t dataOffset = 0;
        std::uint32_t dataSize = 0;
        std::uint32_t rowBytes = 0;
        // +1 origin at the top, -1 at the bottom.
        std::int32_t direction = -1;
    };
};

}  // namespace Plugin
