#include "platform/image/BitmapPixels.h"

#include <QImage>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/draw/Bitmap.h"
#include "platform/draw/QtAccess.h"
#include "platform/os/ErrorCode.h"

namespace Platform::Image {

namespace {

// Four pixels at a time: the loop is as fast as the memory, so a played frame is not held up here.
using Quad = std::uint32_t __attribute__((vector_size(16)));

std::uint32_t swizzle(std::uint32_t v)
{
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

using Bytes32 = std::uint8_t __attribute__((vector_size(32)));
using Octet = std::uint32_t __attribute__((vector_size(32)));

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Eight pixels a step, the bytes exchanged by one shuffle: the shifts and masks of the
// four-pixel loop took several times a copy of the frame, and playback swizzles every frame.
__attribute__((target("avx2"))) std::uint32_t swizzleAvx2(const uchar* source, std::uint32_t* target,
                                                          std::uint32_t width, std::uint32_t alphaFill,
                                                          std::uint32_t& all)
{
    const Octet fill = {alphaFill, alphaFill, alphaFill, alphaFill, alphaFill, alphaFill, alphaFill, alphaFill};
    Octet kept = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                  0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    std::uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        Octet v;
        std::memcpy(&v, source + std::size_t(x) * 4, sizeof v);
        v |= fill;
        kept &= v;
        // The shuffle both compilers know; GCC makes of it the same one instruction.
        const Bytes32 bytes = reinterpret_cast<Bytes32>(v);
        const Octet out = reinterpret_cast<Octet>(__builtin_shufflevector(
            bytes, bytes, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 18, 17, 16, 19, 22, 21, 20, 23, 26, 25,
            24, 27, 30, 29, 28, 31));
        std::memcpy(target + x, &out, sizeof out);
    }
    all &= kept[0] & kept[1] & kept[2] & kept[3] & kept[4] & kept[5] & kept[6] & kept[7];
    return x;
}

// R, G, B, A bytes to the bitmap's B, G, R, A words; the alpha of the row ANDed into alphas.
void swizzleRow(const uchar* source, std::uint32_t* target, std::uint32_t width, std::uint32_t alphaFill,
                std::uint32_t& alphas)
{
    const Quad fill = {alphaFill, alphaFill, alphaFill, alphaFill};
    Quad all = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    std::uint32_t x = 0;
    if (hasAvx2()) {
        x = swizzleAvx2(source, target, width, alphaFill, alphas);
    }
    for (; x + 4 <= width; x += 4) {
        Quad v;
        std::memcpy(&v, source + std::size_t(x) * 4, sizeof v);
        v |= fill;
        all &= v;
        const Quad out = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(target + x, &out, sizeof out);
    }
    std::uint32_t rest = all[0] & all[1] & all[2] & all[3];
    for (; x < width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, source + std::size_t(x) * 4, 4);
        v |= alphaFill;
        rest &= v;
        target[x] = swizzle(v);
    }
    alphas &= rest;
}

}  // namespace

bool writeBitmap(Draw::Bitmap& bitmap, const void* pixels, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pitch, PixelLayout layout)
{
    QImage& target = bitmap.impl().image;
    if (pixels == nullptr || width == 0 || height == 0 || pitch < width * 4 ||
        target.width() != static_cast<int>(width) || target.height() != static_cast<int>(height)) {
        return false;
    }
    // The shrink of the old picture no longer applies.
    bitmap.impl().shrunk = QImage();
    if (target.format() != QImage::Format_ARGB32_Premultiplied) {
        target.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const auto* source = static_cast<const uchar*>(pixels);
    if (layout == PixelLayout::PremultipliedBgra) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::memcpy(target.scanLine(static_cast<int>(y)), source + std::size_t(y) * pitch, std::size_t(width) * 4);
        }
        return true;
    }
    // Qt trusts the fourth byte of an opaque layout to be 255; the source's is not.
    const std::uint32_t alphaFill = layout == PixelLayout::OpaqueRgba ? 0xFF000000u : 0u;
    std::uint32_t alphas = 0xFF000000u;
    for (std::uint32_t y = 0; y < height; ++y) {
        swizzleRow(source + std::size_t(y) * pitch, reinterpret_cast<std::uint32_t*>(target.scanLine(static_cast<int>(y))),
                   width, alphaFill, alphas);
    }
    if (alphas == 0xFF000000u) {
        // Every pixel opaque: drawn as such, a 1:1 draw is a copy instead of a blend.
        target.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return true;
}

std::unique_ptr<Draw::Bitmap> createBitmap(const void* pixels, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t pitch, PixelLayout layout)
{
    if (pixels == nullptr || width == 0 || height == 0 || pitch < width * 4) {
        Os::setLastErrorFromErrno(EINVAL);
        return nullptr;
    }
    auto bitmap = std::make_unique<Draw::Bitmap>(0, 0);
    QImage& target = bitmap->impl().image;
    target = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    if (target.isNull()) {
        Os::setLastErrorFromErrno(ENOMEM);
        return nullptr;
    }
    Draw::setStandardDpi(target);
    writeBitmap(*bitmap, pixels, width, height, pitch, layout);
    return bitmap;
}

}  // namespace Platform::Image
