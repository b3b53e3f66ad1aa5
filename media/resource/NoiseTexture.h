#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Media {
class ResourceBuffer;
}

namespace Resource {

// The pseudo-random sequence of both noise textures, from its fixed start.
class NoiseRandom {
public:
    std::uint64_t next();
    std::uint64_t state = 0xE6664C4F32C445C6ull;
};

// 256 × 256 values: each (k + 0.5) / 65536 once, in a fixed shuffled order.
std::vector<float> makeShuffledRamp();
// 256 × 256 values of smoothed, wrapping noise spanning exactly -0.5 to 0.5.
std::vector<float> makeSmoothNoise();
// A 256 × 256 single-channel float texture (format 41) made with the values.
std::shared_ptr<Media::ResourceBuffer> createNoiseTexture(const std::vector<float>& values);

// A texture made on first use and kept; when several threads ask first, one makes it and all get it.
class NoiseTexture {
public:
    using Generator = std::function<std::shared_ptr<Media::ResourceBuffer>()>;
    explicit NoiseTexture(Generator generator);
    // A missing generator raises the standard bad function call.
    std::shared_ptr<Media::ResourceBuffer> get();

private:
    std::mutex lock_;
    std::shared_ptr<Media::ResourceBuffer> texture_;
    Generator generator_;
};

}  // namespace Resource
