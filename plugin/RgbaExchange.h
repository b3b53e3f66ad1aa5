#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
class RenderBuffer;
class ResourceBuffer;
}

namespace Plugin {

// The pictures filter plug-ins and scripts read and write: 8-bit rows, top to
// bottom, width × 4 bytes each, premultiplied as the images are. An image in the
// half-float or 8-bit RGBA pixel format is read back and uploaded in its own
// format and converted on the CPU in one pass; a conversion pass on the GPU would
// cost a software renderer a full-frame draw. Other formats go through the copy
// shader.
class RgbaExchange {
public:
    // The order of a pixel's four bytes in the rows.
    enum class Order { Rgba, Bgra };

    static void read(Media::ResourceBuffer& image, void* pixels, Order order = Order::Rgba);
    static void read(Media::RenderBuffer& frame, void* pixels, Order order = Order::Rgba);
    static void write(Media::ResourceBuffer& image, const void* pixels, Order order = Order::Rgba);
    static void write(Media::RenderBuffer& frame, const void* pixels, Order order = Order::Rgba);

    // As the GPU stores a shader's output to an 8-bit target: clamped to 0..1
    // (NaN as 0), scaled by 255 and rounded, halves up.
    static void halfToRgba8(const std::uint16_t* source, std::uint8_t* target, std::size_t count);
    // k / 255 in single precision, rounded to the nearest half, ties to even.
    static void rgba8ToHalf(const std::uint8_t* source, std::uint16_t* target, std::size_t count);
};

}  // namespace Plugin
