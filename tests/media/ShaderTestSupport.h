#pragma once

// Test support for GPU passes: half-float fixtures, uploads, read-backs and the
// services the built-in shader set needs, made once per test program.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"

namespace ShaderTest {

using Pixel = std::array<float, 4>;

// Rows from the top.
struct Image {
    int width = 4;
    int height = 4;
    std::vector<Pixel> pixels;
    Pixel at(int x, int y) const;  // zero outside
    Pixel& operator()(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::uint16_t toHalf(float f);
float fromHalf(std::uint16_t h);
float quantised(float f);

// Premultiplied texels with varied channels, quantised to half floats.
Image fixture(unsigned seed, int width = 4, int height = 4);
// A picture as a camera gives one: smooth light across it, a grid of hard edges (eight columns,
// six rows), fine grain of up to 16 / 255 and a translucent band; premultiplied, half floats.
Image photograph(unsigned seed, int width, int height);
Image blank(int width, int height, const Pixel& value = {0, 0, 0, 0});
Image made(int width, int height, const std::function<Pixel(int, int)>& texel);

// The settings, Direct3D and resource services (made on the first call).
Resource::ShaderResources& shared();
Resource::ShaderSet& set();

std::unique_ptr<Media::ResourceBuffer> upload(const Image& image);
Image readBack(Media::ResourceBuffer& buffer);
std::shared_ptr<Platform::Gpu::Buffer> constants(const void* bytes, std::size_t size);

template <class T>
std::shared_ptr<Platform::Gpu::Buffer> constantsOf(const T& value)
{
    return constants(&value, sizeof value);
}

// Each channel within half precision of the reference (and never NaN).
void expectNear(const Image& got, const Image& want, const std::string& what, float tolerance = 2e-3f);
// The same picture another way: at least minimumPsnr dB over every channel, no channel of any
// texel off by more than worst (8 / 255 unless given), never NaN. Returns the PSNR.
double expectSamePicture(const Image& got, const Image& want, const std::string& what, double minimumPsnr = 40.0,
                         float worst = 8.0f / 255.0f);

Pixel scale(Pixel p, float k);
Pixel mix(const Pixel& a, const Pixel& b, float f);
// Bilinear read at uv of the image, edges clamped (sampler 1).
Pixel bilinearClamped(const Image& image, float u, float v);
// The same with a transparent border outside the image (sampler 0).
Pixel bilinearBorder(const Image& image, float u, float v);

}  // namespace ShaderTest
