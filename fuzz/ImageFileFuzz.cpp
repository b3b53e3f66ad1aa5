// The image file reader through the image service. Property: a picture that
// loads has the size its header gives, within the decoder's bounds, and a
// second load gives the same pixels.

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "platform/image/ImageFile.h"

namespace {

std::string pixelsOf(const Media::ImageBuffer& image)
{
    std::string bytes;
    const std::size_t row = std::size_t(image.width) * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        bytes.append(reinterpret_cast<const char*>(image.pixels.data) + std::size_t(y) * image.pitch, row);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        Fuzz::listenToLog();
        return true;
    }();
    (void)ready;
    const auto input = Fuzz::workFolder() / "input.img";
    Fuzz::writeFile(input, data, size);

    std::shared_ptr<Media::ImageBuffer> image;
    try {
        image = Media::ImageService::loadFromFile(input);
    } catch (const std::exception& e) {
        Fuzz::refused(e);
        return 0;
    }
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!Media::ImageService::canLoadFile(input, format, width, height) || width != image->width
        || height != image->height) {
        Fuzz::fail("a loaded picture has its header's size");
    }
    if (width > Platform::Image::kMaxSide || height > Platform::Image::kMaxSide
        || std::uint64_t(width) * height > Platform::Image::kMaxPixels) {
        Fuzz::fail("a loaded picture is within the decoder's bounds");
    }
    const auto again = Media::ImageService::loadFromFile(input);
    if (pixelsOf(*image) != pixelsOf(*again)) {
        Fuzz::fail("a second load gives the same pixels");
    }
    return 0;
}
