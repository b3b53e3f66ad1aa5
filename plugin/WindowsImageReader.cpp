/*
 * Offers a still image file as a video input of one frame. createInputFile only probes the file
 * for its size; the pixels are loaded when readVideo asks for them, through the path the file
 * object keeps.
 */
#include "plugin/WindowsImageReader.h"

#include <exception>

#include "core/Text.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"

using namespace std::string_literals;

namespace Plugin {

WindowsImageReader::WindowsImageReader()
    : InputPlugin(L"WIC image file reader",
                  L"PngFile (*.png)\0*.png\0JpegFile (*.jpg)\0*.jpg\0BmpFile (*.bmp)\0*.bmp\0GifFile (*.gif)\0*.gif\0\0"s,
                  L"", ReadsVideo | ReadsImage)
{
}

std::shared_ptr<InputFile> WindowsImageReader::createInputFile(const std::wstring& path, std::int32_t)
{
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    try {
        if (!Media::ImageService::canLoadFile(System::wideToUtf8(path), format, width, height)) {
            return nullptr;
        }
    } catch (const std::exception&) {
        // A probe that throws is treated like one that returns false: this reader does not take
        // the file.
        return nullptr;
    }
    auto file = std::make_shared<WindowsImageFile>(path);
    file->flags = InputFile::HasVideo;
    file->frameCount = 1;
    file->rate = 1;
    file->scale = 1;
    file->width = static_cast<std::int32_t>(width);
    file->height = static_cast<std::int32_t>(height);
    file->pixelFormat = 28;
    return file;
}

std::shared_ptr<Media::ImageBuffer> WindowsImageReader::WindowsImageFile::readVideo(std::int32_t)
{
    // The frame number is not used, since frameCount is 1; an exception from loading passes to the
    // caller.
    return Media::ImageService::loadFromFile(System::wideToUtf8(path));
}

}  // namespace Plugin
