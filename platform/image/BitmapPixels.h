#pragma once

#include <cstdint>
#include <memory>

namespace Platform::Draw {
class Bitmap;
}

namespace Platform::Image {

// How 32-bit source pixels are read into a drawing bitmap.
enum class PixelLayout {
    PremultipliedBgra,  // B, G, R, A, colour already multiplied by alpha
    PremultipliedRgba,  // R, G, B, A, colour already multiplied by alpha
    OpaqueRgba,         // R, G, B and a fourth byte that is ignored
};

// A drawing-layer bitmap of the rows, `pitch` bytes apart; null, with the last error set
// (EINVAL for rows that do not fit the sizes, ENOMEM when no memory is left), when it can not be made.
std::unique_ptr<Draw::Bitmap> createBitmap(const void* pixels, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t pitch, PixelLayout layout);
// Writes the rows into a bitmap of their size, as createBitmap would make it; false, with
// the bitmap unchanged, when the sizes differ or the rows can not be read.
bool writeBitmap(Draw::Bitmap& bitmap, const void* pixels, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pitch, PixelLayout layout);

}  // namespace Platform::Image
