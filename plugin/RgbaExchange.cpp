/*
 * Moves pixels between GPU pictures and plain 8-bit RGBA or BGRA memory. Single-sampled pictures
 * in half-float or 8-bit RGBA are converted on the CPU: reading maps a staging copy and converts
 * row by row, writing converts strips and uploads them. Every other picture is drawn through the
 * copy shader by way of a texture in the caller's byte order. The half and byte conversions have a
 * table form and an AVX2 form that must agree, since the wide loops leave their last channels to
 * the tables.
 */
#include "plugin/RgbaExchange.h"

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/Exception.h"
#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/Types.h"

namespace Plugin {

namespace {

// Widens by moving the bit fields. The exponent bias goes from 15 to 127, hence the 112: 0x3C00
// has exponent 15, which becomes 127, giving 1.0. Exponent 0x1F stays infinity or NaN.
float halfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = std::uint32_t(half & 0x8000u) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1Fu;
    std::uint32_t mantissa = half & 0x3FFu;
    std::uint32_t bits = 0;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa != 0) {
        // Subnormal: shift the leading one up to the implicit bit.
        exponent = 113;
        // Each shift costs one exponent step. For half 0x0001 ten shifts reach 0x400 and the
        // exponent falls from 113 to 103, which is 2 to the power -24.
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    } else {
        bits = sign;
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// For values in 0..1, which is all an 8-bit channel gives.
std::uint16_t unitFloatToHalf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Rebiases the exponent from 127 to 15. The smallest non-zero byte value, 1/255, still gets 7
    // here, so bytes take the normal branch below.
    const std::int32_t exponent = std::int32_t((bits >> 23) & 0xFFu) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    if (value == 0.0f) {
        return 0;
    }
    std::uint32_t shift = 13;
    std::uint32_t head = 0;
    if (exponent <= 0) {
        // Subnormal half: the implicit one joins the mantissa.
        mantissa |= 0x800000u;
        shift = std::uint32_t(14 - exponent);
    } else {
        head = std::uint32_t(exponent) << 10;
    }
    const std::uint32_t kept = mantissa >> shift;
    const std::uint32_t rest = mantissa & ((1u << shift) - 1);
    const std::uint32_t halfway = 1u << (shift - 1);
    std::uint32_t result = head + kept;
    // Rounds to nearest, ties to even, as the F16C conversion in the wide form does. A carry out
    // of the mantissa runs into the exponent bits, which gives the next half up.
    if (rest > halfway || (rest == halfway && (kept & 1u) != 0)) {
        ++result;
    }
    return static_cast<std::uint16_t>(result);
}

std::uint8_t unitToByte(float value)
{
    // Written as a negated comparison so that NaN, which compares false, also gives 0.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    // Adding 0.5 before the cut rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value * 255.0f + 0.5f));
}

const std::array<std::uint8_t, 65536>& byteOfHalf()
{
    // One entry for each bit pattern of a half, so any source value is a valid index, including
    // negatives, infinities and NaN. It is built once, on the first call.
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> made{};
        for (std::uint32_t h = 0; h < made.size(); ++h) {
            made[h] = unitToByte(halfToFloat(static_cast<std::uint16_t>(h)));
        }
        return made;
    }();
    return table;
}

const std::array<std::uint16_t, 256>& halfOfByte()
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> made{};
        for (std::uint32_t k = 0; k < made.size(); ++k) {
            // Byte 255 gives 1.0 and so 0x3C00; byte 0 gives 0.
            made[k] = unitFloatToHalf(static_cast<float>(k) / 255.0f);
        }
        return made;
    }();
    return table;
}

void halfToByteTable(const std::uint16_t* source, std::uint8_t* target, std::size_t count)
{
    const auto& table = byteOfHalf();
    for (std::size_t i = 0; i < count; ++i) {
        target[i] = table[source[i]];
    }
}

void byteToHalfTable(const std::uint8_t* source, std::uint16_t* target, std::size_t count)
{
    const auto& table = halfOfByte();
    for (std::size_t i = 0; i < count; ++i) {
        target[i] = table[source[i]];
    }
}

// The same sums, sixteen channels at a time; max(x, 0) gives 0 for NaN as the table does.
__attribute__((target("avx2,f16c"))) void halfToByteWide(const std::uint16_t* source, std::uint8_t* target,
                                                           std::size_t count)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 scale = _mm256_set1_ps(255.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    std::size_t i = 0;
    // Only whole groups of sixteen are taken, so the loads and the store stay within count.
    for (; i + 16 <= count; i += 16) {
        __m256 a = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
        __m256 b = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 8)));
        // The operand order matters: the maximum instruction returns its second operand when
        // either is NaN, so zero has to come second.
        a = _mm256_min_ps(_mm256_max_ps(a, zero), one);
        b = _mm256_min_ps(_mm256_max_ps(b, zero), one);
        // The truncating conversion after adding 0.5 matches the scalar cast; a rounding
        // conversion would round twice.
        const __m256i wa = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(a, scale), half));
        const __m256i wb = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(b, scale), half));
        // The packs work within 128-bit lanes; the permutation restores the order.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(wa, wb), 0xD8);
        // The values are already within 0 to 255, so the saturating packs change none of them.
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), bytes);
    }
    // Finishes the up to fifteen channels left over.
    halfToByteTable(source + i, target + i, count - i);
}

// k × (1 / 255) rounds to the same half as k / 255 for every byte.
__attribute__((target("avx2,f16c"))) void byteToHalfWide(const std::uint8_t* source, std::uint16_t* target,
                                                           std::size_t count)
{
    const __m256 scale = _mm256_set1_ps(1.0f / 255.0f);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Loads exactly eight bytes, so the last group does not read past the source.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + i));
        const __m256 values = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), scale);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm256_cvtps_ph(values, _MM_FROUND_TO_NEAREST_INT));
    }
    byteToHalfTable(source + i, target + i, count - i);
}

// Asked of the processor itself: clang's __builtin_cpu_supports does not know "f16c". The
// avx2 answer also says that the system keeps the wide registers, which F16C needs too.
bool hasF16c()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 reports F16C in ecx; a processor without that leaf counts as lacking it.
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_F16C) != 0;
}

bool wide()
{
    // Both features are needed because the wide functions are compiled for both, and running them
    // elsewhere would raise an illegal instruction. The answer is kept after the first call.
    static const bool supported = __builtin_cpu_supports("avx2") && hasF16c();
    return supported;
}

// Rows converted and uploaded at a time: the strip stays in the cache between the two.
constexpr std::uint32_t kStripBytes = 1u << 20;

using Order = RgbaExchange::Order;
using ViewPtr = std::shared_ptr<Platform::Gpu::ShaderResourceView>;

Media::PixelShader& copyShader()
{
    return Resource::ShaderResources::get().set->copyShader;
}

std::uint32_t byteFormat(Order order)
{
    // The texture format carries the byte order, so on the shader path the GPU does the swap.
    return order == Order::Bgra ? Platform::Gpu::kFormatBgra8Unorm : Platform::Gpu::kFormatRgba8Unorm;
}

// Red and blue trade places; source and target may be the same bytes.
void copySwapped(const std::uint8_t* source, std::uint8_t* target, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + i * 4, 4);
        // Green and alpha stay in place. Bytes 11 22 33 44 load as 0x44332211 and become
        // 0x44112233, stored as 33 22 11 44.
        pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
        std::memcpy(target + i * 4, &pixel, 4);
    }
}

// An image and a frame differ only in how the copy shader reaches them.
const ViewPtr& shaderView(Media::ResourceBuffer& image)
{
    // The view is made on first need and then kept by the image.
    if (!image.shaderResourceView) {
        image.createShaderResourceView();
    }
    return image.shaderResourceView;
}

const ViewPtr& shaderView(Media::RenderBuffer& frame)
{
    return frame.createShaderResourceView();
}

void drawCopy(Media::ResourceBuffer& image, Media::ResourceBuffer& source)
{
    copyShader().draw(image, source, nullptr);
}

void drawCopy(Media::RenderBuffer& frame, Media::ResourceBuffer& source)
{
    copyShader().draw(frame, source);
}

// The formats that readPicture and writePicture can handle without a draw. A format added here
// needs its own branch in both, since they take whatever is not 8-bit RGBA, or not half-float, to
// be the other one.
bool convertedOnCpu(const Media::ResourceBuffer& image)
{
    return image.format == Platform::Gpu::kFormatRgba16Float || image.format == Platform::Gpu::kFormatRgba8Unorm;
}

bool convertedOnCpu(const Media::RenderBuffer& frame)
{
    // A multisampled frame holds several samples per pixel, so it goes through the shader.
    return frame.sampleCount == 1
           && (frame.format == Platform::Gpu::kFormatRgba16Float || frame.format == Platform::Gpu::kFormatRgba8Unorm);
}

// Draws the picture into a target of the caller's byte format, which converts it, and then reads
// that target back.
template <class Picture>
void readThroughShader(Picture& picture, void* pixels, Order order)
{
    Media::RenderBuffer staging(byteFormat(order), 1, 0);
    {
        // The inner block ends the context scope before the pixels are copied out.
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        staging.createTexture2D(picture.width, picture.height);
        copyShader().draw(staging, shaderView(picture), nullptr);
    }
    staging.copyToRGBA(pixels);
}

// The reverse way: the bytes become a texture in their own order, and drawing that onto the
// picture converts them to its format.
template <class Picture>
void writeThroughShader(Picture& picture, const void* pixels, Order order)
{
    Media::ResourceBuffer upload(0, 0, byteFormat(order));
    upload.copyFromRGBA(byteFormat(order), pixels, picture.width, picture.height);
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    drawCopy(picture, upload);
}

void upload(const std::shared_ptr<Platform::Gpu::Texture>& texture, std::uint32_t width, std::uint32_t top,
            std::uint32_t rows, const void* data, std::uint32_t rowPitch)
{
    // Right and bottom are exclusive: top 68 with 68 rows covers rows 68 to 135.
    const Platform::Gpu::Box box{0, top, 0, width, top + rows, 1};
    System::checkHResult(Media::Direct3DService::Get().context->updateSubresource(texture, &box, data, rowPitch),
                         "Direct3DService::Get().context->updateSubresource", "Plugin::RgbaExchange::write");
}

template <class Picture>
void readPicture(Picture& picture, void* pixels, Order order)
{
    if (!convertedOnCpu(picture)) {
        readThroughShader(picture, pixels, order);
        return;
    }
    const std::uint32_t format = picture.format;
    // The staging buffer has the picture's own format, so the copy is a plain one and conversion
    // is left to the loop below.
    Media::CpuAccessBuffer staging(picture.width, picture.height, format);
    staging.copyFrom(picture.texture);
    // The mapping stays valid without the GPU context, so the conversion holds no GPU lock.
    const Media::CpuAccessBuffer::MapScope mapped(staging);
    // The caller's rows are packed without padding, four bytes a pixel.
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    auto* out = static_cast<std::uint8_t*>(pixels);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        // Mapped rows are stepped by the mapping's pitch, which may be larger than the pixels of a
        // row need.
        const std::uint8_t* row = mapped.data() + std::size_t(y) * mapped.rowPitch();
        std::uint8_t* target = out + y * rowBytes;
        if (format == Platform::Gpu::kFormatRgba8Unorm) {
            if (order == Order::Bgra) {
                copySwapped(row, target, picture.width);
            } else {
                std::memcpy(target, row, rowBytes);
            }
        } else {
            // The count is in channels, not pixels or source bytes; rowBytes fits because each
            // output channel is one byte.
            RgbaExchange::halfToRgba8(reinterpret_cast<const std::uint16_t*>(row), target, rowBytes);
            // The order is changed after narrowing, in place, so no second row buffer is needed.
            if (order == Order::Bgra) {
                copySwapped(target, target, picture.width);
            }
        }
    }
}

template <class Picture>
void writePicture(Picture& picture, const void* pixels, Order order)
{
    if (!convertedOnCpu(picture)) {
        writeThroughShader(picture, pixels, order);
        return;
    }
    const bool half = picture.format == Platform::Gpu::kFormatRgba16Float;
    const bool swap = order == Order::Bgra;
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    const auto* in = static_cast<const std::uint8_t*>(pixels);
    // The caller's bytes already match the texture, so they go up in one call without a copy.
    if (!half && !swap) {
        upload(picture.texture, picture.width, 0, picture.height, pixels, static_cast<std::uint32_t>(rowBytes));
        return;
    }
    const std::size_t texelRowBytes = half ? rowBytes * sizeof(std::uint16_t) : rowBytes;
    // A half-float row 1920 pixels wide takes 15360 bytes, so a strip has 68 rows, and 1080 rows
    // take 16 uploads, the last with 60. At least one row is taken when a single row exceeds the
    // strip size.
    const std::uint32_t stripRows =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kStripBytes / texelRowBytes));
    // Counted in 8-bit channels, so it serves as the element count of both buffers; a picture
    // lower than a strip needs less.
    const std::size_t stripBytes = rowBytes * std::min(stripRows, picture.height);
    std::vector<std::uint8_t> swapped(swap ? stripBytes : 0);
    std::vector<std::uint16_t> halves(half ? stripBytes : 0);
    for (std::uint32_t top = 0; top < picture.height; top += stripRows) {
        const std::uint32_t rows = std::min(stripRows, picture.height - top);
        const std::uint8_t* strip = in + top * rowBytes;
        // The swap comes before widening, as it works on four-byte pixels. It writes to its own
        // buffer because the caller's pixels are const.
        if (swap) {
            copySwapped(strip, swapped.data(), std::size_t(rows) * picture.width);
            strip = swapped.data();
        }
        if (half) {
            RgbaExchange::rgba8ToHalf(strip, halves.data(), rows * rowBytes);
            // The pitch is that of the converted row, twice the caller's, since a half takes two
            // bytes.
            upload(picture.texture, picture.width, top, rows, halves.data(), static_cast<std::uint32_t>(texelRowBytes));
        } else {
            upload(picture.texture, picture.width, top, rows, strip, static_cast<std::uint32_t>(rowBytes));
        }
    }
}

}  // namespace

// count is the number of channels, four per pixel, and needs no particular multiple. Neither
// buffer needs alignment beyond its element type, as the wide form uses unaligned loads and
// stores.
void RgbaExchange::halfToRgba8(const std::uint16_t* source, std::uint8_t* target, std::size_t count)
{
    if (wide()) {
        halfToByteWide(source, target, count);
    } else {
        halfToByteTable(source, target, count);
    }
}

// Values that came from bytes survive a round trip through halfToRgba8, because a half near 1 is
// still finer than a step of 1/255.
void RgbaExchange::rgba8ToHalf(const std::uint8_t* source, std::uint16_t* target, std::size_t count)
{
    if (wide()) {
        byteToHalfWide(source, target, count);
    } else {
        byteToHalfTable(source, target, count);
    }
}

void RgbaExchange::read(Media::ResourceBuffer& image, void* pixels, Order order)
{
    readPicture(image, pixels, order);
}

void RgbaExchange::read(Media::RenderBuffer& frame, void* pixels, Order order)
{
    readPicture(frame, pixels, order);
}

void RgbaExchange::write(Media::ResourceBuffer& image, const void* pixels, Order order)
{
    writePicture(image, pixels, order);
}

void RgbaExchange::write(Media::RenderBuffer& frame, const void* pixels, Order order)
{
    writePicture(frame, pixels, order);
}

}  // namespace Plugin
