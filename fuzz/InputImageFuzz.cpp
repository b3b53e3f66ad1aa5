// The uncompressed BMP and TGA readers. Property: a file that opens has a size
// within the decoders' bounds, and reading it gives a picture of that size and
// format, the same twice (no row left as old memory).

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/CacheService.h"
#include "media/ImageBuffer.h"
#include "plugin/ImageFileReader.h"

namespace {

std::uint64_t hashOf(const Media::ImageBuffer& image)
{
    std::uint64_t hash = 14695981039346656037ull;
    const std::size_t row = std::size_t(image.width) * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto* p = image.pixels.data + std::size_t(y) * image.pitch;
        for (std::size_t i = 0; i < row; ++i) {
            hash = (hash ^ p[i]) * 1099511628211ull;
        }
    }
    return hash;
}

void check(const std::filesystem::path& path)
{
    Plugin::ImageFileReader reader;
    const auto file = reader.createInputFile(path.wstring(), 0);
    if (!file) {
        return;
    }
    if (file->width < 1 || file->height < 1 || file->width > 16384 || file->height > 16384
        || (file->pixelFormat != 87 && file->pixelFormat != 88) || file->frameCount != 1) {
        Fuzz::fail("an opened picture is within bounds", std::to_string(file->width), std::to_string(file->height));
    }
    std::uint64_t first = 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::shared_ptr<Media::ImageBuffer> image;
        try {
            image = file->readVideo(0);
        } catch (const std::exception& e) {
            Fuzz::refused(e);
            return;
        }
        if (image->width != std::uint32_t(file->width) || image->height != std::uint32_t(file->height)
            || image->format != std::uint32_t(file->pixelFormat)) {
            Fuzz::fail("a read picture has the file's size and format");
        }
        const std::uint64_t hash = hashOf(*image);
        if (pass == 1 && hash != first) {
            Fuzz::fail("a second read gives the same pixels");
        }
        first = hash;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Cache::CacheService* buffers = [] {
        Fuzz::listenToLog();
        return new Cache::CacheService();
    }();
    (void)buffers;
    // The same bytes as either kind: the extension picks the reader.
    for (const char* name : {"input.bmp", "input.tga"}) {
        const auto path = Fuzz::workFolder() / name;
        Fuzz::writeFile(path, data, size);
        check(path);
    }
    return 0;
}
