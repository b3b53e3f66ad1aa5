#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/AlignedBuffer.h"

namespace Platform::Draw {
class Bitmap;
}

namespace Media {

// The 40-byte header of a device-independent bitmap, as files, plug-ins and the
// clipboard exchange it. Plain layout; the plug-in header declares the same fields.
struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Rows of a 24-bit device-independent bitmap as a file stores them: bottom-up B, G, R bytes, each
// row padded to four bytes. No GPU format: a frame read back for a writer of such rows takes it.
constexpr std::uint32_t kFormatDib24 = 0x10018;

// Four-letter codes, first letter in the lowest byte.
constexpr std::uint32_t makeFourCc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16
           | std::uint32_t(std::uint8_t(d)) << 24;
}

// CPU-side picture: rows from the top, `pitch` bytes apart, in one DXGI format.
class ImageBuffer {
public:
    ImageBuffer(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t pitch);
    static std::shared_ptr<ImageBuffer> makeShared(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                   std::uint32_t pitch);

    // A pitch of 0 takes the format's default pitch. Contents are not kept when it grows.
    void resize(std::uint32_t width, std::uint32_t height, std::uint32_t pitch);
    static std::uint32_t getDefaultPitchSize(std::uint32_t format, std::uint32_t width);
    // Bytes of `height` rows `pitch` apart, or at the default pitch when it is 0, in
    // 64 bits: sizes from file headers may not fit 32. A buffer holds at most 4 GiB.
    static std::uint64_t getImageSize(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t pitch);

    // Fills size, planes, bit count, compression and image size for the DIB form of a format.
    static void getBitmapInfoHeader(BitmapInfoHeader& header, std::uint32_t format, std::uint32_t width,
                                    std::uint32_t height);
    // Rows of a DIB of the header's layout into this buffer, which has the header's size.
    void convertFrom(const BitmapInfoHeader& header, const void* bits);
    // This buffer as DIB rows of the header's layout; an unsupported pair writes nothing.
    void convertTo(const BitmapInfoHeader& header, void* bits) const;
    // A read-back of Y, U, V, x bytes per pixel packed into this YUY2 buffer.
    void packYuy2(const void* source, std::uint32_t width, std::uint32_t height, std::uint32_t sourcePitch);

    // Alpha modes of a bitmap made from a format-28 buffer.
    enum class AlphaMode : std::uint32_t { Premultiplied = 1, Ignore = 3 };
    // A drawing bitmap of this format-28 buffer.
    std::unique_ptr<Platform::Draw::Bitmap> createRenderTargetBitmap(AlphaMode alphaMode) const;
    // The same written into a bitmap of this size; false, with the bitmap unchanged, when
    // the sizes or the format do not allow it.
    bool updateRenderTargetBitmap(Platform::Draw::Bitmap& bitmap, AlphaMode alphaMode) const;

    // JPEG file of this buffer read as 32-bit BGR, through the imaging service.
    void saveToJpegFile(const std::filesystem::path& path, std::uint32_t quality) const;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;
    std::uint32_t format = 0;
    System::AlignedBuffer pixels;
};

}  // namespace Media
