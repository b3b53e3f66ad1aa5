#pragma once

// A picture of the given size in half floats, the pixel format an object's image has by default,
// its bytes a fixed pattern: what the benchmarks that exchange whole pictures read and write.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"

namespace Bench {

inline std::unique_ptr<Media::ResourceBuffer> patternPicture(std::uint32_t width, std::uint32_t height)
{
    auto image = Media::ImageBuffer::makeShared(10, width, height, 0);
    for (std::size_t i = 0; i < image->pixels.size; ++i) {
        image->pixels.data[i] = static_cast<std::uint8_t>(i * 13);
    }
    return Media::ResourceBuffer::makeUnique(image.get(), {});
}

}  // namespace Bench
