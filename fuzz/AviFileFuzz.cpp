// The AVI reader. Properties: a file that opens has at least one stream; its
// frames have the file's size and format; a stored frame read twice gives the
// same pixels (nothing of the shared buffer's last contents shows); a block
// holds one second of sound.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>

#include "FuzzSupport.h"
#include "core/CacheService.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "plugin/AviFileReader.h"

namespace {

constexpr std::int32_t kMostFrames = 40;
// Pixels read in all, so that a large picture from a small file is read a few times only.
constexpr std::uint64_t kMostPixels = std::uint64_t(1) << 24;
constexpr std::int32_t kMostBlocks = 3;

// The rows' pixels only: the padding up to the pitch is never written.
std::uint64_t hashOf(const Media::ImageBuffer& image)
{
    const std::size_t row = std::size_t(image.width) * (image.format == 107 ? 2 : image.format == 87 || image.format == 88 ? 4 : 8);
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* p = image.pixels.data + std::size_t(y) * image.pitch;
        for (std::size_t i = 0; i < row; ++i) {
            hash = (hash ^ p[i]) * 1099511628211ull;
        }
    }
    return hash;
}

void scribble()
{
    // Another file's frame in the shared buffer.
    Cache::WorkBuffer& shared = *Cache::videoInputBuffer;
    shared.bytes.allocMemory(1 << 16);
    for (std::uint32_t i = 0; i < shared.bytes.size; ++i) {
        shared.bytes.data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
}

void readAll(Plugin::AviFileInput& file)
{
    if ((file.flags & Plugin::InputFile::HasVideo) != 0) {
        const bool stored = !file.videoDecompressor.isOpen();
        const std::uint64_t pixels = std::uint64_t(file.width) * std::uint64_t(file.height);
        const auto frames = static_cast<std::int32_t>(
            std::clamp<std::uint64_t>(kMostPixels / std::max<std::uint64_t>(pixels, 1), 1, kMostFrames));
        for (std::int32_t i = 0; i < std::min(file.frameCount, frames); ++i) {
            scribble();
            const auto image = file.readVideo(i);
            if (!image || image->width != std::uint32_t(file.width) || image->height != std::uint32_t(file.height)
                || image->format != std::uint32_t(file.pixelFormat)) {
                Fuzz::fail("a frame has the file's size and format");
            }
            if (stored) {
                const std::uint64_t first = hashOf(*image);
                scribble();
                if (hashOf(*file.readVideo(i)) != first) {
                    Fuzz::fail("a stored frame read twice gives the same pixels");
                }
            }
        }
    }
    if ((file.flags & Plugin::InputFile::HasAudio) != 0) {
        for (std::int32_t block = 0; block < kMostBlocks; ++block) {
            const auto sound = file.readAudio(block);
            if (!sound || (sound->sampleCount != 0 && sound->sampleCount != file.sampleRate)) {
                Fuzz::fail("a block holds one second of sound");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Cache::CacheService* caches = [] {
        Fuzz::listenToLog();
        return new Cache::CacheService();
    }();
    (void)caches;
    const auto input = Fuzz::workFolder() / "input.avi";
    Fuzz::writeFile(input, data, size);

    Plugin::AviFileReader reader;
    const auto opened = reader.createInputFile(input.wstring(), 0);
    if (!opened) {
        return 0;
    }
    auto* file = static_cast<Plugin::AviFileInput*>(opened.get());
    if ((file->flags & (Plugin::InputFile::HasVideo | Plugin::InputFile::HasAudio)) == 0) {
        Fuzz::fail("a file that opens has a stream");
    }
    try {
        readAll(*file);
    } catch (const std::exception& e) {
        // Read errors (a chunk past the end of the file, a decoder's error) are raised, not crashes.
        Fuzz::refused(e);
    }
    return 0;
}
