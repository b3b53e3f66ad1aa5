// The four strips of a 1920 x 1080 RGBA frame as the histogram panel counts them on the event
// worker (bins, statistics and the column pictures), against a plain loop of the counting
// (float bins, the rounded luminance, minimum, maximum and sum) over the same frame in the
// same run. Goal: at most 1.5 x the plain loop, since every still frame is counted while the
// panel is shown.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "panel/tool/HistogramComponent.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 15;

struct Plain {
    std::array<float, 256> bins;
    int smallest;
    int largest;
    double sum;
};

// One strip as the counting reads: every pixel adds its share to a float bin.
Plain countPlain(const Media::ImageBuffer& frame, int channel)
{
    Plain result{};
    result.smallest = 255;
    const float share = 8192.0f / static_cast<float>(frame.width * frame.height);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels.data + static_cast<std::size_t>(frame.pitch) * y;
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            int value = channel == 0 ? static_cast<int>(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] + 0.5f)
                                     : p[channel - 1];
            value = std::min(value, 255);
            result.bins[static_cast<std::size_t>(value)] += share;
            result.smallest = std::min(result.smallest, value);
            result.largest = std::max(result.largest, value);
            result.sum += value;
        }
    }
    return result;
}

template <class F>
double bestMilliseconds(F&& run)
{
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto begin = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    return best;
}

}  // namespace

int main()
{
    Media::ImageBuffer frame(28, 1920, 1080, 0);
    std::uint32_t seed = 12345;
    for (std::uint32_t i = 0; i < frame.pitch * frame.height; ++i) {
        seed = seed * 1664525u + 1013904223u;
        frame.pixels.data[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    float sink = 0.0f;
    const double plain = bestMilliseconds([&] {
        for (int channel = 0; channel < 4; ++channel) {
            const Plain result = countPlain(frame, channel);
            sink += result.bins[128] + static_cast<float>(result.sum + result.smallest + result.largest);
        }
    });
    Component::HistogramHandoff handoff;
    const double panel = bestMilliseconds([&] {
        handoff.compute(frame);
        sink += handoff.strips[0].statistics.average;
    });
    const double ratio = panel / plain;
    std::printf("plain loop         %9.2f ms for four strips (%g)\n", plain, static_cast<double>(sink > 0.0f));
    std::printf("histogram panel    %9.2f ms for four strips\n", panel);
    std::printf("ratio              %9.2f (goal: at most 1.5)   %s\n", ratio, ratio <= 1.5 ? "ok" : "GOAL MISSED");
    return 0;
}
