// The image file reader through the image service. Property: a picture that
// loads has the size its header gives, within the decoder's bounds, and a
// second load gives the same pixels (no row is left as old memory).

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

#include "FuzzSupport.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "platform/image/ImageFile.h"

namespace {

// A hash of the rows, so that the two loads compared never hold two pictures
// at once (a picture within the bounds may take 1 GB). Two pixels a step: byte by
// byte, the sanitizers' checks made hashing a large picture cost seconds.
std::uint64_t hashOf(const Media::ImageBuffer& image)
{
    std::uint64_t hash = 14695981039346656037ull;
    const std::size_t row = std::size_t(image.width) * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(image.pixels.data) + std::size_t(y) * image.pitch;
        std::size_t i = 0;
        for (; i + 8 <= row; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        for (; i < row; ++i) {
            hash = (hash ^ p[i]) * 1099511628211ull;
        }
    }
    return hash;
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
    const std::uint64_t first = hashOf(*image);
    image.reset();
    if (hashOf(*Media::ImageService::loadFromFile(input)) != first) {
        Fuzz::fail("a second load gives the same pixels");
    }
    return 0;
}
