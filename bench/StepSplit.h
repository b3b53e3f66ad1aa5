#pragma once

// What the split benchmarks share: a filter's steps timed one by one, each with the GPU drained
// after it, beside the whole filter timed over the same frames.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/GpuFinish.h"
#include "bench/Timing.h"
#include "effect/EffectBase.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Bench {

// QV_SPLIT_FRAMES overrides the count.
inline int splitFrames(int fallback)
{
    const char* set = std::getenv("QV_SPLIT_FRAMES");
    return set ? std::max(1, std::atoi(set)) : fallback;
}

// An opaque colourful pattern of RGBA bytes: ramps in red and green, a checker of bits in blue.
inline std::vector<std::uint8_t> patternPixels(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
            p[3] = 255;
        }
    }
    return pixels;
}

// The run's heading: the rasterizer's threads and the frames each part times.
inline void printSplitHeading(int frames)
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("LP_NUM_THREADS=%s; %d frames a filter after one warm-up\n", threads ? threads : "(unset)", frames);
}

// Whether a part named `name` runs: every part without arguments, else the parts whose name
// holds one of them.
inline bool picked(const std::vector<std::string>& names, const char* name)
{
    return names.empty() || std::any_of(names.begin(), names.end(), [&](const std::string& n) {
               return std::string(name).find(n) != std::string::npos;
           });
}

// Named steps of one filter, their totals over `frames` frames.
class StepSplit {
public:
    StepSplit(const char* name, int frames) : name_(name), frames_(frames) {}

    // Runs step, drains the GPU through the buffer it names and adds the time to the step's total.
    template <class Step>
    void time(const char* step, Step&& run)
    {
        const auto start = Clock::now();
        Media::ResourceBuffer& touched = run();
        finishGpu(touched.texture);
        add(step, seconds(Clock::now() - start));
    }

    void print(double whole) const
    {
        double sum = 0.0;
        for (const auto& [step, total] : steps_) {
            sum += total;
        }
        std::printf("%s: whole filterVideo %7.2f ms a frame; steps drained one by one %7.2f ms\n", name_,
                    whole * 1e3 / frames_, sum * 1e3 / frames_);
        for (const auto& [step, total] : steps_) {
            std::printf("  %5.1f %%  %7.2f ms  %s\n", 100.0 * total / sum, total * 1e3 / frames_, step.c_str());
        }
    }

private:
    void add(const std::string& step, double elapsed)
    {
        for (auto& [name, total] : steps_) {
            if (name == step) {
                total += elapsed;
                return;
            }
        }
        steps_.emplace_back(step, elapsed);
    }

    const char* name_;
    int frames_;
    std::vector<std::pair<std::string, double>> steps_;
};

// Seconds for `frames` whole filterVideo calls on copies of frame, after one to warm up.
inline double wholeFilter(Effect::EffectBase& effect, Render::RenderVideoTargetObject& context,
                          const Media::ResourceBuffer& frame, int frames)
{
    finishGpu(effect.filterVideo(context, frame.clone())->texture);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        auto out = effect.filterVideo(context, frame.clone());
        finishGpu(out->texture);
    }
    return seconds(Clock::now() - start);
}

}  // namespace Bench
