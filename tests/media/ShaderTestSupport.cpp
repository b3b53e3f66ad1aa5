/*
 * Builds half-float test images, moves them to and from the GPU and compares the results with
 * reference images. Images made here pass through toHalf and fromHalf, so the reference on the CPU
 * holds the same values that upload writes into a texture. After a pass has run, readBack turns
 * its target into an Image again for expectNear or expectSamePicture, and the bilinear readers
 * help to compute what a sampler should have returned. upload and constants call shared first,
 * since the services are created there on first use; readBack does not, so they must already exist
 * by then.
 */
#include "ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MediaTestSupport.h"
#include "core/Singleton.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"

namespace ShaderTest {

// Coordinates outside the image give transparent black rather than an error, and bilinear depends
// on this for its border mode. operator() makes no such check.
Pixel Image::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0, 0, 0, 0};
    }
    return pixels[static_cast<std::size_t>(y * width + x)];
}

std::uint16_t toHalf(float f)
{
    std::uint32_t x = 0;
    std::memcpy(&x, &f, 4);
    const std::uint32_t sign = (x >> 16) & 0x8000;
    const int exponent = static_cast<int>((x >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = x & 0x7FFFFF;
    // Magnitudes below 2^-14 become a zero that keeps its sign, so this function never produces a
    // subnormal half, although fromHalf can read one.
    if (exponent <= 0) {
        return static_cast<std::uint16_t>(sign);
    }
    if (exponent >= 31) {
        return static_cast<std::uint16_t>(sign | 0x7C00);
    }
    // Half of the lowest kept bit, bit 13, is added before the shift cuts the rest off; exact ties
    // move away from zero.
    mantissa += 0x1000;  // round to nearest
    // Rounding carried out of the mantissa, so the exponent goes up by one and the mantissa is
    // zero. At exponent 30 this gives infinity: 65520 becomes 0x7C00.
    if (mantissa & 0x800000) {
        return static_cast<std::uint16_t>(sign | ((exponent + 1) << 10));
    }
    return static_cast<std::uint16_t>(sign | (exponent << 10) | (mantissa >> 13));
}

float fromHalf(std::uint16_t h)
{
    const std::uint32_t exponent = (h >> 10) & 0x1F;
    const std::uint32_t mantissa = h & 0x3FF;
    float value = 0.0f;
    // Zero and subnormals have no implicit leading bit, so the mantissa counts units of 2^-24.
    // Normal values add the bit 0x400: 0x3C00 gives 1024 * 2^(15 - 25) = 1.
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? NAN : INFINITY;
    } else {
        value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
    }
    return (h & 0x8000) ? -value : value;
}

float quantised(float f)
{
    return fromHalf(toHalf(f));
}

// Calls texel row by row from the top, left to right within a row. photograph depends on that
// order, because its noise advances by one step per call.
Image made(int width, int height, const std::function<Pixel(int, int)>& texel)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Pixel p = texel(x, y);
            for (float& c : p) {
                c = quantised(c);
            }
            image(x, y) = p;
        }
    }
    return image;
}

// Alpha runs from 0.25 to 0.95 and each colour is alpha times a factor of at most 0.9, which keeps
// the texels premultiplied. Seed 0 gives the first texel 0.025, 0.225, 0.125, 0.25.
Image fixture(unsigned seed, int width, int height)
{
    return made(width, height, [seed, width](int x, int y) {
        const unsigned i = static_cast<unsigned>(y * width + x);
        const float a = 0.25f + 0.05f * static_cast<float>((i * 7 + seed) % 15);
        return Pixel{a * (0.1f + 0.05f * static_cast<float>((i + seed) % 17)),
                     a * (0.9f - 0.05f * static_cast<float>((i * 3 + seed) % 13)), a * 0.5f, a};
    });
}

Image photograph(unsigned seed, int width, int height)
{
    unsigned noise = seed * 2654435761u + 12345u;
    // noise is captured by reference so that its state carries on from texel to texel; the same
    // seed and size repeat the same picture.
    return made(width, height, [&noise, width, height](int x, int y) {
        noise = noise * 1103515245u + 12345u;
        const float grain = static_cast<float>(static_cast<int>((noise >> 16) & 31) - 16) / 255.0f;
        const bool edge = (x * 8 / width + y * 6 / height) % 2 == 0;
        const float b = static_cast<float>(y) / static_cast<float>(height) * 0.8f + (edge ? 0.16f : 0.0f);
        const float g = static_cast<float>(x + y) / static_cast<float>(width + height);
        const float r = static_cast<float>(x) / static_cast<float>(width) * 0.86f;
        // The band is the fourth fifth of the height, rows 60 to 79 of 100.
        const float a = y * 5 / height == 3 ? 0.5f : 1.0f;
        // The clamp comes before the multiplication by alpha, so grain cannot lift a colour above
        // its alpha.
        const auto channel = [&](float v) { return std::clamp(v + grain, 0.0f, 1.0f) * a; };
        return Pixel{channel(r), channel(g), channel(b), a};
    });
}

Image blank(int width, int height, const Pixel& value)
{
    return made(width, height, [value](int, int) { return value; });
}

namespace {

// Members are constructed in this order and destroyed in reverse, so the settings exist before
// both services and outlive them.
struct Services {
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
};

}  // namespace

Resource::ShaderResources& shared()
{
    // The object is used only for its lifetime: it is constructed on the first call and kept until
    // the program exits.
    static Services services;
    return Resource::ShaderResources::get();
}

Resource::ShaderSet& set()
{
    return *shared().set;
}

std::unique_ptr<Media::ResourceBuffer> upload(const Image& image)
{
    shared();
    auto buffer = std::make_unique<Media::ResourceBuffer>(image.width, image.height, 10);
    std::vector<std::uint16_t> halves;
    for (const auto& p : image.pixels) {
        for (float c : p) {
            halves.push_back(toHalf(c));
        }
    }
    // Rows are packed without gaps: four channels of two bytes make 8 bytes a texel, or 32 bytes
    // for a row of four.
    const Platform::Gpu::SubresourceData data{halves.data(), static_cast<std::uint32_t>(image.width * 8), 0};
    buffer->createTexture2D(&data);
    return buffer;
}

// Copies the texture into a staging texture that the CPU can map, then decodes it as four half
// floats per texel. Failed calls are reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value.
Image readBack(Media::ResourceBuffer& buffer)
{
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    EXPECT_GE(d3d.device->createStagingTexture(buffer.texture->desc(), staging), 0);
    EXPECT_GE(d3d.context->copyResource(staging, buffer.texture), 0);
    Platform::Gpu::MappedSubresource mapped;
    EXPECT_GE(d3d.context->map(staging, mapped), 0);
    Image image = blank(static_cast<int>(buffer.width), static_cast<int>(buffer.height));
    for (int y = 0; y < image.height; ++y) {
        // The driver may pad its rows, so each row start comes from rowPitch and not from the
        // width.
        const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(mapped.data)
                                                                 + static_cast<std::size_t>(y) * mapped.rowPitch);
        for (int x = 0; x < image.width * 4; ++x) {
            // x counts channels, not texels: x = 6 is channel 2 of texel 1.
            image(x / 4, y)[static_cast<std::size_t>(x % 4)] = fromHalf(row[x]);
        }
    }
    d3d.context->unmap(staging);
    return image;
}

std::shared_ptr<Platform::Gpu::Buffer> constants(const void* bytes, std::size_t size)
{
    shared();
    // Direct3D wants constant buffer sizes in multiples of 16, so 20 bytes become 32 and the tail
    // is zero.
    std::vector<std::uint8_t> padded((size + 15) / 16 * 16, 0);
    std::memcpy(padded.data(), bytes, size);
    std::shared_ptr<Platform::Gpu::Buffer> buffer;
    Media::ConstantBufferCommon::create(buffer, padded.data(), static_cast<std::uint32_t>(padded.size()));
    return buffer;
}

void expectNear(const Image& got, const Image& want, const std::string& what, float tolerance)
{
    // Stops before the loop can index past the shorter image. Only the number of texels is
    // compared, not the width and height.
    ASSERT_EQ(got.pixels.size(), want.pixels.size()) << what;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            // The allowance grows with the value, as the spacing of half floats does: 0.004 at 1.0
            // with the default tolerance, 0.022 at 10.
            const float allowed = tolerance + std::abs(want.pixels[i][c]) * 2e-3f;
            EXPECT_FALSE(std::isnan(got.pixels[i][c])) << what << " texel " << i;
            EXPECT_NEAR(got.pixels[i][c], want.pixels[i][c], allowed) << what << " texel " << i << " channel " << c;
        }
    }
}

double expectSamePicture(const Image& got, const Image& want, const std::string& what, double minimumPsnr,
                         float worst)
{
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    if (got.pixels.size() != want.pixels.size() || got.pixels.empty()) {
        ADD_FAILURE() << what << ": sizes differ";
        return 0.0;
    }
    double squares = 0.0;
    float largest = 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            const float off = std::abs(got.pixels[i][c] - want.pixels[i][c]);
            // A NaN would slip past the comparison with largest, so it ends the check here with a
            // PSNR of 0.
            if (std::isnan(off)) {
                ADD_FAILURE() << what << ": texel " << i << " channel " << c << " is NaN";
                return 0.0;
            }
            squares += static_cast<double>(off) * off;
            if (off > largest) {
                largest = off;
                at = i;
            }
        }
    }
    const double mean = squares / static_cast<double>(got.pixels.size() * 4);
    // The peak value is taken as 1.0, so a mean square error of 0.0001 gives 40 dB. Identical
    // images would divide by zero and get 200 instead.
    const double psnr = mean > 0.0 ? 10.0 * std::log10(1.0 / mean) : 200.0;
    EXPECT_GE(psnr, minimumPsnr) << what;
    EXPECT_LE(largest, worst) << what << ": texel " << at % static_cast<std::size_t>(want.width) << ", "
                              << at / static_cast<std::size_t>(want.width) << " is off by " << largest * 255.0f
                              << " / 255";
    return psnr;
}

// Alpha is scaled along with the colours, which keeps a premultiplied texel premultiplied.
Pixel scale(Pixel p, float k)
{
    for (float& c : p) {
        c *= k;
    }
    return p;
}

Pixel mix(const Pixel& a, const Pixel& b, float f)
{
    Pixel out;
    for (std::size_t c = 0; c < 4; ++c) {
        out[c] = a[c] + (b[c] - a[c]) * f;
    }
    return out;
}

namespace {

// Texel centres lie at (i + 0.5) / width, hence the half subtracted. With width 4, u = 0.5 gives x
// = 1.5, an equal mix of texels 1 and 2.
Pixel bilinear(const Image& image, float u, float v, bool clampEdges)
{
    const float x = u * static_cast<float>(image.width) - 0.5f;
    const float y = v * static_cast<float>(image.height) - 0.5f;
    // floor matters left of the first centre: u = 0 gives x = -0.5, so x0 is -1 and fx 0.5.
    // Clamped edges then return texel 0, while the border returns half of it.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    auto texel = [&](int tx, int ty) {
        return clampEdges ? image.at(std::clamp(tx, 0, image.width - 1), std::clamp(ty, 0, image.height - 1))
                          : image.at(tx, ty);
    };
    return mix(mix(texel(x0, y0), texel(x0 + 1, y0), fx), mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx), fy);
}

}  // namespace

Pixel bilinearClamped(const Image& image, float u, float v)
{
    return bilinear(image, u, v, true);
}

Pixel bilinearBorder(const Image& image, float u, float v)
{
    return bilinear(image, u, v, false);
}

}  // namespace ShaderTest
