/*
 * Holds a picture in CPU memory and moves it between the program's pixel formats and DIB rows,
 * packed YUY2 and drawing bitmaps. resize sets the size, pitch and memory together, and the
 * conversions rely on these matching the pixels. convertFrom and convertTo choose a row routine
 * from the pair of DIB bit count and buffer format, turning the row order over where the DIB is
 * bottom-up. The row helpers let an AVX2 loop do the bulk of a row and finish the rest one pixel
 * or pair at a time.
 */
#include "media/ImageBuffer.h"

#include <cstring>

#include <immintrin.h>

#include "core/Exception.h"
#include "core/Log.h"
#include "media/ImageService.h"
#include "platform/draw/Bitmap.h"
#include "platform/image/BitmapPixels.h"
#include "platform/os/ErrorCode.h"

namespace Media {

namespace {

// These codes go into biCompression for formats 10, 11, 13 and 107. With the first letter in the
// lowest byte, YUY2 becomes 0x32595559.
constexpr std::uint32_t kWv64 = makeFourCc('W', 'V', '6', '4');
constexpr std::uint32_t kKt64 = makeFourCc('K', 'T', '6', '4');
constexpr std::uint32_t kZr48 = makeFourCc('Z', 'R', '4', '8');
constexpr std::uint32_t kYuy2 = makeFourCc('Y', 'U', 'Y', '2');

constexpr std::uint32_t kErrorOutOfMemory = 14;

// Works in 64 bits so that adding unit - 1 does not wrap for 32-bit sizes; 30 rounded to 32 gives
// 32, and 33 gives 64.
std::uint64_t roundUp(std::uint64_t n, std::uint64_t unit)
{
    return (n + unit - 1) / unit * unit;
}

// DIB rows end on a four-byte boundary: 5 pixels of 24 bits are 15 bytes, stored as 16.
std::uint64_t dibRowBytes(std::uint32_t bitCount, std::uint32_t width)
{
    return roundUp(std::uint64_t(bitCount / 8) * width, 4);
}

// A byte count that the 32-bit fields of a buffer or a DIB header cannot hold
// fails as an allocation does; rounded up to 32 bytes it must still fit.
std::uint32_t fitted(std::uint64_t bytes, const char* place)
{
    // The limit is the largest multiple of 32 that 32 bits can hold, so resize can round an
    // accepted count up without wrapping to 0.
    if (bytes > 0xFFFFFFE0u) {
        throw System::makeWin32Exception(place, kErrorOutOfMemory);
    }
    return static_cast<std::uint32_t>(bytes);
}

// Counts bytes in the buffer, not in the DIB: format 88 takes 4 here but 3 in a file, and format
// 13 takes 8 here but 6 in a file. An unknown format throws, which also stops resize when it has
// to work out a pitch.
std::uint64_t bytesPerPixel(std::uint32_t format)
{
    switch (format) {
    case 10:
    case 11:
    case 13: return 8;
    case 28:
    case 87:
    case 88: return 4;
    case 107: return 2;
    case kFormatDib24: return 3;
    default:
        throw System::makeFormattedException("Media::ImageBuffer::getDefaultPitchSize", "image format not supported.",
                                             L"dxgi format = %d", static_cast<int>(format));
    }
}

// Rows are padded to 32 bytes, more than a DIB needs: 10 pixels of format 88 are 40 bytes and get
// a pitch of 64.
std::uint64_t defaultPitch(std::uint32_t format, std::uint32_t width)
{
    return roundUp(bytesPerPixel(format) * width, 32);
}

// Vector row loops run only where the processor has AVX2; the plain loops
// cover the rest of a row and other processors.
bool hasAvx2()
{
    // The processor is asked once, at the first call; later calls reuse the answer.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// The target attribute allows AVX2 instructions in this function alone, so it may be called only
// after hasAvx2 says yes. It returns how many pixels it finished, and the caller's plain loop goes
// on from there.
__attribute__((target("avx2"))) std::uint32_t expand24To32Avx2(std::uint8_t* out, const std::uint8_t* in,
                                                               std::uint32_t n)
{
    // The shuffle works within each 16-byte half, so the halves are loaded 12 bytes apart to give
    // each four whole pixels. An index of -1 writes 0, the same fourth byte as in the plain loop.
    const __m256i mask = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                          -1, 6, 7, 8, -1, 9, 10, 11, -1);
    std::uint32_t i = 0;
    // Each group reads 28 bytes from 3i: stay inside the row.
    for (; i + 10 <= n; i += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i + 12));
        const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_shuffle_epi8(pixels, mask));
    }
    return i;
}

__attribute__((target("avx2"))) std::uint32_t shrink32To24Avx2(std::uint8_t* out, const std::uint8_t* in,
                                                               std::uint32_t n)
{
    // Picks the first three bytes of each four-byte pixel, gathering four pixels into the low 12
    // bytes.
    const __m128i mask = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::uint32_t i = 0;
    // Each store writes 4 bytes past its 12; the next store or the tail overwrites them,
    // and none lands past the row.
    for (; i + 6 <= n; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(pixels, mask));
    }
    return i;
}

// Does for 16-bit channels what expand24To32Avx2 does for bytes. The pointers count 16-bit units,
// so in + 3 * i + 6 lies 12 bytes after the first load.
__attribute__((target("avx2"))) std::uint32_t expand48To64Avx2(std::uint16_t* out, const std::uint16_t* in,
                                                               std::uint32_t n)
{
    const __m256i mask = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9, 10, 11, -1, -1, 0, 1, 2, 3, 4, 5, -1,
                                          -1, 6, 7, 8, 9, 10, 11, -1, -1);
    std::uint32_t i = 0;
    // Each group reads 28 bytes from 6i.
    for (; i + 5 <= n; i += 4) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i + 6));
        const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_shuffle_epi8(pixels, mask));
    }
    return i;
}

__attribute__((target("avx2"))) std::uint32_t packPairsAvx2(std::uint8_t* out, const std::uint8_t* in,
                                                            std::uint32_t pairs)
{
    // From two pixels of Y, U, V, x this takes bytes 0, 1, 4 and 2: both Y values with the U and V
    // of the first pixel.
    const __m256i mask = _mm256_setr_epi8(0, 1, 4, 2, 8, 9, 12, 10, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 2, 8, 9,
                                          12, 10, -1, -1, -1, -1, -1, -1, -1, -1);
    std::uint32_t i = 0;
    for (; i + 4 <= pairs; i += 4) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * i));
        // The shuffle leaves 8 useful bytes at the start of each half; 0x08 brings 64-bit parts 0
        // and 2 together in the low 16 bytes, which are then stored.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(pixels, mask), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm256_castsi256_si128(packed));
    }
    return i;
}

// The input and output must not overlap, as __restrict promises the compiler. The added fourth
// byte is 0, whichever loop writes it.
void expand24To32(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? expand24To32Avx2(out, in, n) : 0;
    for (; i < n; ++i) {
        out[4 * i] = in[3 * i];
        out[4 * i + 1] = in[3 * i + 1];
        out[4 * i + 2] = in[3 * i + 2];
        out[4 * i + 3] = 0;
    }
}

void shrink32To24(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? shrink32To24Avx2(out, in, n) : 0;
    for (; i < n; ++i) {
        out[3 * i] = in[4 * i];
        out[3 * i + 1] = in[4 * i + 1];
        out[3 * i + 2] = in[4 * i + 2];
    }
}

void expand48To64(std::uint16_t* __restrict out, const std::uint16_t* __restrict in, std::uint32_t n)
{
    std::uint32_t i = hasAvx2() ? expand48To64Avx2(out, in, n) : 0;
    for (; i < n; ++i) {
        out[4 * i] = in[3 * i];
        out[4 * i + 1] = in[3 * i + 1];
        out[4 * i + 2] = in[3 * i + 2];
        out[4 * i + 3] = 0;
    }
}

// Drops the fourth 16-bit value of each pixel, so a round trip through expand48To64 brings it back
// as 0.
void shrink64To48(std::uint16_t* __restrict out, const std::uint16_t* __restrict in, std::uint32_t n)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        out[3 * i] = in[4 * i];
        out[3 * i + 1] = in[4 * i + 1];
        out[3 * i + 2] = in[4 * i + 2];
    }
}

// Whole pairs only; the last pair of an odd width is written by the caller.
void packPairs(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::uint32_t pairs)
{
    std::uint32_t i = hasAvx2() ? packPairsAvx2(out, in, pairs) : 0;
    for (; i < pairs; ++i) {
        out[4 * i] = in[8 * i];
        out[4 * i + 1] = in[8 * i + 1];
        out[4 * i + 2] = in[8 * i + 4];
        out[4 * i + 3] = in[8 * i + 2];
    }
}

// DIB row padding is written as zeros so that what leaves the program is defined.
void zeroTail(std::uint8_t* row, std::size_t used, std::size_t rowBytes)
{
    if (rowBytes > used) {
        std::memset(row + used, 0, rowBytes - used);
    }
}

}  // namespace

// The format must be set before resize, which derives the default pitch from it.
ImageBuffer::ImageBuffer(std::uint32_t format_, std::uint32_t width_, std::uint32_t height_, std::uint32_t pitch_)
    : format(format_)
{
    resize(width_, height_, pitch_);
}

std::shared_ptr<ImageBuffer> ImageBuffer::makeShared(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t pitch)
{
    return std::make_shared<ImageBuffer>(format, width, height, pitch);
}

std::uint32_t ImageBuffer::getDefaultPitchSize(std::uint32_t format, std::uint32_t width)
{
    return fitted(defaultPitch(format, width), "Media::ImageBuffer::getDefaultPitchSize");
}

// The result is not limited to 32 bits; resize passes it through fitted before using it for
// memory.
std::uint64_t ImageBuffer::getImageSize(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t pitch)
{
    return std::uint64_t(height) * (pitch == 0 ? defaultPitch(format, width) : pitch);
}

void ImageBuffer::resize(std::uint32_t width_, std::uint32_t height_, std::uint32_t pitch_)
{
    // Checked before anything changes, so that a refused size leaves the buffer as it was.
    const std::uint32_t newPitch = pitch_ == 0 ? getDefaultPitchSize(format, width_) : pitch_;
    const std::uint32_t bytes = fitted(getImageSize(format, width_, height_, newPitch), "Media::ImageBuffer::resize");
    width = width_;
    height = height_;
    pitch = newPitch;
    // The memory is rounded up to a multiple of 32, while pixels.size keeps the exact count: 3
    // rows at a pitch of 40 allocate 128 bytes and report 120.
    pixels.allocMemory(static_cast<std::uint32_t>(roundUp(bytes, 32)));
    pixels.size = bytes;
}

// Formats 28 and kFormatDib24 have no case and throw. The resolution and colour fields are left as
// the caller had them.
void ImageBuffer::getBitmapInfoHeader(BitmapInfoHeader& header, std::uint32_t format, std::uint32_t width,
                                      std::uint32_t height)
{
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    switch (format) {
    case 10: bits = 64; compression = kWv64; break;
    case 11: bits = 64; compression = kKt64; break;
    case 13: bits = 48; compression = kZr48; break;
    case 87: bits = 32; break;
    case 88: bits = 24; break;
    case 107: bits = 16; compression = kYuy2; break;
    default:
        throw System::makeFormattedException("Media::ImageBuffer::getBitmapInfoHeader", "image format not supported.",
                                             L"dxgi format = %d", static_cast<int>(format));
    }
    header.biSize = sizeof(BitmapInfoHeader);
    header.biWidth = static_cast<std::int32_t>(width);
    header.biHeight = static_cast<std::int32_t>(height);
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = compression;
    // The size counts DIB rows, not the buffer's pitch: 5 by 2 pixels of format 88 give 16 bytes a
    // row and 32 in all.
    header.biSizeImage = fitted(dibRowBytes(bits, width) * height, "Media::ImageBuffer::getBitmapInfoHeader");
}

// Nothing is resized here: the row count comes from this buffer and the row length from the
// header, so the two must already agree. Rows of 24 and 32 bits are read from the bottom up, the
// other layouts from the top.
void ImageBuffer::convertFrom(const BitmapInfoHeader& header, const void* bits)
{
    const auto* in = static_cast<const std::uint8_t*>(bits);
    std::uint8_t* out = pixels.data;
    const std::uint32_t bitCount = header.biBitCount;
    const std::uint32_t dibWidth = static_cast<std::uint32_t>(header.biWidth);
    const std::size_t rowBytes = dibRowBytes(bitCount, dibWidth);
    if (bitCount == 16 && format == 107) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::memcpy(out + std::size_t(y) * pitch, in + std::size_t(y) * rowBytes, rowBytes);
        }
    } else if (bitCount == 24 && format == 88) {
        for (std::uint32_t y = 0; y < height; ++y) {
            // Turns the picture over: at height 3, buffer row 0 comes from DIB row 2.
            expand24To32(out + std::size_t(y) * pitch, in + std::size_t(height - 1 - y) * rowBytes, width);
        }
    } else if (bitCount == 32 && format == 87) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::memcpy(out + std::size_t(y) * pitch, in + std::size_t(height - 1 - y) * rowBytes, rowBytes);
        }
    } else if (bitCount == 48 && format == 13) {
        for (std::uint32_t y = 0; y < height; ++y) {
            expand48To64(reinterpret_cast<std::uint16_t*>(out + std::size_t(y) * pitch),
                         reinterpret_cast<const std::uint16_t*>(in + std::size_t(y) * rowBytes), width);
        }
    } else if (bitCount == 64 && (format == 10 || format == 11)) {
        const std::size_t bytes = std::size_t(8) * dibWidth;
        // One copy is enough only without padding between rows. At the default pitch, 4 pixels
        // take 32 bytes and qualify, while 5 take 40 of 64 and are copied row by row.
        if (pitch == bytes) {
            std::memcpy(out, in, std::size_t(height) * bytes);
        } else {
            for (std::uint32_t y = 0; y < height; ++y) {
                std::memcpy(out + std::size_t(y) * pitch, in + std::size_t(y) * bytes, bytes);
            }
        }
    } else {
        // An unsupported pair does not throw; the picture is cleared to zeros so that old pixels
        // do not remain.
        System::Log::warn("Media::ImageBuffer::convertFrom", "can not convert DIB image data. bit=%d fcc=%04x",
                          static_cast<int>(bitCount), header.biCompression);
        if (pixels.data != nullptr) {
            std::memset(pixels.data, 0, pixels.size);
        }
    }
}

// The caller's memory must hold height rows of the DIB's row length, with the header's width equal
// to this buffer's.
void ImageBuffer::convertTo(const BitmapInfoHeader& header, void* bits) const
{
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::uint8_t* in = pixels.data;
    const std::uint32_t bitCount = header.biBitCount;
    const std::uint32_t dibWidth = static_cast<std::uint32_t>(header.biWidth);
    const std::size_t rowBytes = dibRowBytes(bitCount, dibWidth);
    // Rows laid out as the file's already.
    if ((bitCount == 16 && format == 107) || (bitCount == 24 && format == kFormatDib24)
        || (bitCount == 64 && (format == 10 || format == 11))) {
        // For kFormatDib24 at its default pitch, a width of 10 gives 32 bytes on both sides and
        // one copy; a width of 5 gives 16 against 32 and needs the loop. Its rows are bottom-up
        // already and are not turned over.
        if (rowBytes == pitch) {
            std::memcpy(out, in, std::size_t(height) * rowBytes);
        } else {
            for (std::uint32_t y = 0; y < height; ++y) {
                std::memcpy(out + std::size_t(y) * rowBytes, in + std::size_t(y) * pitch, rowBytes);
            }
        }
    } else if (bitCount == 24 && format == 88) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* row = out + std::size_t(height - 1 - y) * rowBytes;
            shrink32To24(row, in + std::size_t(y) * pitch, width);
            // At width 5 the pixels fill 15 of 16 bytes, so one byte is cleared.
            zeroTail(row, std::size_t(3) * width, rowBytes);
        }
    } else if (bitCount == 32 && format == 87) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::memcpy(out + std::size_t(height - 1 - y) * rowBytes, in + std::size_t(y) * pitch, rowBytes);
        }
    } else if (bitCount == 48 && format == 13) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* row = out + std::size_t(y) * rowBytes;
            shrink64To48(reinterpret_cast<std::uint16_t*>(row),
                         reinterpret_cast<const std::uint16_t*>(in + std::size_t(y) * pitch), width);
            // Five pixels of 6 bytes fill 30 of 32 bytes, which leaves two to clear.
            zeroTail(row, std::size_t(6) * width, rowBytes);
        }
    }
}

void ImageBuffer::packYuy2(const void* source, std::uint32_t width_, std::uint32_t height_, std::uint32_t sourcePitch)
{
    // A buffer that already has the right size keeps its memory and its pitch, even one that is
    // not the default.
    if (width != width_ || height != height_) {
        resize(width_, height_, 0);
    }
    const auto* in = static_cast<const std::uint8_t*>(source);
    // At width 5 there are 2 whole pairs in 8 bytes, and the odd pixel fills bytes 8 to 11. That
    // is more than the 10 bytes its pixels count for, but inside the default pitch of 32.
    const std::uint32_t whole = width / 2;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = in + std::size_t(y) * sourcePitch;
        std::uint8_t* dst = pixels.data + std::size_t(y) * pitch;
        packPairs(dst, src, whole);
        if (width % 2 != 0) {
            // The odd last pixel pairs with itself: nothing past the row is read.
            const std::uint8_t* last = src + 4 * std::size_t(width - 1);
            std::uint8_t* pair = dst + 4 * std::size_t(whole);
            pair[0] = last[0];
            pair[1] = last[1];
            pair[2] = last[0];
            pair[3] = last[2];
        }
    }
}

std::unique_ptr<Platform::Draw::Bitmap> ImageBuffer::createRenderTargetBitmap(AlphaMode alphaMode) const
{
    // This is the error thrown for any format but 28; a failed bitmap creation replaces it with
    // the system's last error.
    Platform::Os::HResult failure = Platform::Os::kInvalidArgument;
    if (format == 28) {
        const auto layout = alphaMode == AlphaMode::Ignore ? Platform::Image::PixelLayout::OpaqueRgba
                                                           : Platform::Image::PixelLayout::PremultipliedRgba;
        auto bitmap = Platform::Image::createBitmap(pixels.data, width, height, pitch, layout);
        if (bitmap) {
            return bitmap;
        }
        // Short of memory it says so, not that the pixels were wrong.
        failure = Platform::Os::hresultFromWin32(Platform::Os::lastError());
    }
    throw System::makeHResultException("target->CreateBitmap", "Media::ImageBuffer::createRenderTargetBitmap", failure);
}

// Reports a mismatch by returning false where createRenderTargetBitmap throws, so a caller can
// make a new bitmap instead.
bool ImageBuffer::updateRenderTargetBitmap(Platform::Draw::Bitmap& bitmap, AlphaMode alphaMode) const
{
    if (format != 28) {
        return false;
    }
    const auto layout = alphaMode == AlphaMode::Ignore ? Platform::Image::PixelLayout::OpaqueRgba
                                                       : Platform::Image::PixelLayout::PremultipliedRgba;
    return Platform::Image::writeBitmap(bitmap, pixels.data, width, height, pitch, layout);
}

void ImageBuffer::saveToJpegFile(const std::filesystem::path& path, std::uint32_t quality) const
{
    ImageService::saveToJpegFile(path, *this, quality);
}

}  // namespace Media
