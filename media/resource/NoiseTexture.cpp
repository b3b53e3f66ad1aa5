/*
 * Computes two 256 × 256 noise fields, uploads such values as a texture and keeps a texture once
 * made. Each field starts its own NoiseRandom from the fixed state, so the values repeat from run
 * to run.
 */
#include "media/resource/NoiseTexture.h"

#include "media/ResourceBuffer.h"

#include <algorithm>
#include <functional>

namespace Resource {

namespace {

constexpr int kSide = 256;
constexpr int kCount = kSide * kSide;

}  // namespace

std::uint64_t NoiseRandom::next()
{
    // Unsigned overflow wraps modulo 2^64 and is part of the sequence; changing a constant or the
    // order of steps changes both noise fields.
    std::uint64_t t = state * 97555u - (state / 135829u) * 135829u;
    t = t ^ (t << 17) ^ 0x137BD137BD137BD1ull;
    t = t ^ (t >> 19) ^ 0x37BD137BD137BD13ull;
    t = t ^ (t << 41) ^ 0x7BD137BD137BD137ull;
    state = t ^ (t >> 47) ^ 0xBD137BD137BD137Bull;
    return state;
}

std::vector<float> makeShuffledRamp()
{
    std::vector<float> v(kCount);
    const float step = 1.0f / 65536.0f;
    for (int k = 0; k < kCount; ++k) {
        v[k] = (static_cast<float>(k) + 0.5f) * step;
    }
    NoiseRandom random;
    for (int i = 0; i < kCount; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Swapping only reorders, so each value still occurs once. The mask equals kCount - 1
            // and keeps the index in range.
            std::swap(v[i], v[random.next() & 0xFFFF]);
        }
    }
    return v;
}

std::vector<float> makeSmoothNoise()
{
    std::vector<float> n(kCount);
    NoiseRandom random;
    const float scale = 1.0f / 4294967296.0f;
    for (int i = 0; i < kCount; ++i) {
        // The remainder runs from 0 to 2^32 inclusive, so the scaled value can reach both 0 and 1.
        n[i] = static_cast<float>(random.next() % 4294967297ull) * scale;
    }
    // Adding kSide before the remainder wraps the edges: -1 becomes 255 and 256 becomes 0, so the
    // noise tiles without a seam.
    auto at = [&n](int x, int y) { return n[((y + kSide) % kSide) * kSide + (x + kSide) % kSide]; };
    std::vector<float> b(kCount);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // The weights 4, 2 and 1 sum to 16; no division is needed because the rescaling below
            // removes the factor.
            b[y * kSide + x] = 4.0f * at(x, y) + 2.0f * (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1))
                               + at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
        }
    }
    const auto [low, high] = std::minmax_element(b.begin(), b.end());
    const float minimum = *low;
    const float range = *high - minimum;
    for (float& value : b) {
        value = (value - minimum) / range - 0.5f;
    }
    return b;
}

std::shared_ptr<Media::ResourceBuffer> createNoiseTexture(const std::vector<float>& values)
{
    auto buffer = std::make_shared<Media::ResourceBuffer>(0, 0, Platform::Gpu::kFormatR32Float);
    buffer->width = kSide;
    buffer->height = kSide;
    // A row is 256 * 4 = 1024 bytes and the whole 262144, so values must hold at least kCount
    // floats.
    const Platform::Gpu::SubresourceData initial{values.data(), kSide * 4, kCount * 4};
    buffer->createTexture2D(&initial);
    return buffer;
}

NoiseTexture::NoiseTexture(Generator generator) : generator_(std::move(generator)) {}

std::shared_ptr<Media::ResourceBuffer> NoiseTexture::get()
{
    // The lock is held while the generator runs, so it must not call get on the same object. If it
    // throws, texture_ stays empty and the next call tries again.
    std::lock_guard<std::mutex> guard(lock_);
    if (!texture_) {
        if (!generator_) {
            throw std::bad_function_call();
        }
        texture_ = generator_();
    }
    return texture_;
}

}  // namespace Resource
