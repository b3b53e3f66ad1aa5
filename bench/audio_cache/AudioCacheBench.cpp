// Goal, on one core: `getAudio` reading blocks of 1,601 samples of a cached
// 44.1 kHz stereo file for a 48 kHz scene at speeds 1, 1.5 and -1 takes at
// most 1.5 x the plain interpolation and box-averaging loops over the same
// resident block, run in the same process (best of many runs each).
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/AudioBuffer.h"
#include "render/AudioCache.h"
#include "render/MediaCacheHooks.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kSourceRate = 44100;
constexpr std::int32_t kTargetRate = 48000;
constexpr std::int32_t kCount = 1601;
constexpr std::int32_t kBlocks = 8;
constexpr int kCalls = 2000;
constexpr int kRuns = 30;
constexpr double kGoal = 1.5;

std::shared_ptr<Media::AudioBlockBuffer> makeBlock(std::int32_t block)
{
    std::vector<float> data(static_cast<std::size_t>(kSourceRate) * 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The block number shifts the sine by one step per block, so neighbouring blocks hold
        // different samples.
        data[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i + static_cast<std::size_t>(block))));
    }
    return std::make_shared<Media::AudioBlockBuffer>(data.data(), static_cast<std::uint32_t>(data.size() * 4), 3, 32,
                                                     2);
}

// Positions stay inside block 1, so both sides read one resident block.
std::int64_t nextPosition(std::int64_t position)
{
    // The result lies between 1000 and 20999. From 1000 the next position is 1000 + 2601 = 3601,
    // and the sum wraps once it reaches 20000, so successive calls read different stretches of the
    // block.
    return 1000 + (position + kCount) % 20000;
}

// Times one whole batch. The cost of going through std::function falls once on kCalls calls, on
// both sides alike.
double seconds(const std::function<void()>& calls)
{
    const auto start = Clock::now();
    calls();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The returned function keeps references to `cache` and `sink`, so both must outlive it; `speed`
// is copied.
std::function<void()> getAudioCalls(Cache::AudioCache& cache, double speed, float& sink)
{
    return [&cache, speed, &sink] {
        std::int64_t position = 1000;
        for (int call = 0; call < kCalls; ++call) {
            // The start is a fraction over 48000: one second, which is where block 1 begins, plus
            // `position`.
            auto out = cache.getAudio(L"/media/f.wav", 0, {kTargetRate + position, kTargetRate}, kCount, 0.0, speed);
            // Adding one sample of each result to `sink` keeps the work observable, so the
            // compiler can't drop it. The modulo keeps the index below kCount.
            sink += out->getChannelData(0)[call % kCount];
            position = nextPosition(position);
        }
    };
}

// The same interpolation and box averaging, written plainly over one block.
std::function<void()> plainLoopCalls(const Media::AudioBlockBuffer& resident, double speed, float& sink)
{
    // Source samples per second of output: 44100 at speed 1, 66150 at 1.5. Speed -1 also gives
    // 44100, since the sign is dropped here and handled by the reversal at the end.
    const std::int64_t g = speed != 1.0 ? std::llabs(std::llround(kSourceRate * speed)) : kSourceRate;
    const std::int64_t t = kTargetRate;
    const float* left = resident.getChannelData(0);
    const float* right = resident.getChannelData(1);
    // Only the two raw channel pointers are copied, not the block, so the caller must hold the
    // block for as long as the function is used.
    return [=, &sink] {
        std::int64_t position = 1000;
        for (int call = 0; call < kCalls; ++call) {
            // A new buffer for each call puts its setup inside the timed work.
            Media::AudioBuffer out;
            out.resize(kCount, 2);
            float* outLeft = out.getChannelData(0);
            float* outRight = out.getChannelData(1);
            const std::int64_t a = g * (kTargetRate + position);
            // At speed 1 and position 1000, a / t is 44100 * 49000 / 48000 = 45018.75, so index is
            // 918 within block 1 and remainder is 36000.
            std::int64_t index = a / t - kSourceRate;
            const std::int64_t remainder = a % t;
            if (g < t) {
                // `p` is the left neighbour's weight in units of 1/t. With remainder 36000 it is
                // 12000, so w = 0.25 and sample 919 gets the other 0.75.
                std::int64_t p = t - remainder;
                for (std::int32_t i = 0; i < kCount; ++i) {
                    const float w = static_cast<float>(p) / static_cast<float>(t);
                    outLeft[i] = (left[index] - left[index + 1]) * w + left[index + 1];
                    outRight[i] = (right[index] - right[index + 1]) * w + right[index + 1];
                    p -= g;
                    // g is below t here, so one output sample crosses at most one source sample
                    // and a single step is enough.
                    if (p <= 0) {
                        p += t;
                        ++index;
                    }
                }
            } else {
                // Each source sample is worth t units and each output sample uses up g of them. At
                // speed 1.5 and position 1000, 42000 units are left of the first sample; the
                // output takes those and 24150 of the next, leaving 23850 for the following
                // output.
                std::int64_t available = t - remainder;
                for (std::int32_t i = 0; i < kCount; ++i) {
                    float sumLeft = 0.0f;
                    float sumRight = 0.0f;
                    std::int64_t need = g;
                    while (need > 0) {
                        const std::int64_t take = std::min(available, need);
                        sumLeft += left[index] * static_cast<float>(take);
                        sumRight += right[index] * static_cast<float>(take);
                        need -= take;
                        available -= take;
                        if (available == 0) {
                            available = t;
                            ++index;
                        }
                    }
                    outLeft[i] = sumLeft / static_cast<float>(g);
                    outRight[i] = sumRight / static_cast<float>(g);
                }
            }
            // Backward playback is computed forward and then turned around in place.
            if (speed < 0.0) {
                std::reverse(outLeft, outLeft + kCount);
                std::reverse(outRight, outRight + kCount);
            }
            sink += outLeft[call % kCount];
            position = nextPosition(position);
        }
    };
}

}  // namespace

int main()
{
    // One core for the caller and the cache's loader alike.
    cpu_set_t one;
    CPU_ZERO(&one);
    // sched_getcpu returns -1 on failure, in which case processor 0 is used. The mask is set
    // before the cache exists because new threads inherit it from their creator.
    CPU_SET(std::max(sched_getcpu(), 0), &one);
    sched_setaffinity(0, sizeof(one), &one);

    System::Singleton<Setting::SettingService> settings;
    auto& hooks = Cache::mediaCacheHooks();
    // These hooks stand in for a real file: they ignore the path and answer with eight generated
    // one-second blocks.
    hooks.getAudioInfo = [](const std::wstring&, std::int32_t& rate, std::int64_t& count) {
        rate = kSourceRate;
        count = std::int64_t(kSourceRate) * kBlocks;
        return true;
    };
    hooks.readAudio = [](const std::wstring&, std::int32_t block) -> std::shared_ptr<Media::AudioBlockBuffer> {
        return block >= 0 && block < kBlocks ? makeBlock(block) : nullptr;
    };
    Cache::AudioCache cache;
    // Every block is requested once before any timing starts.
    for (std::int32_t b = 0; b < kBlocks; ++b) {
        cache.getBlock(L"/media/f.wav", b);
    }
    // This shared pointer keeps block 1 alive for the raw pointers held by the plain loops.
    const auto resident = cache.getBlock(L"/media/f.wav", 1);

    int missed = 0;
    for (const double speed : {1.0, 1.5, -1.0}) {
        // Alternating runs share whatever else the machine does.
        float sink = 0.0f;
        const auto plain = plainLoopCalls(*resident, speed, sink);
        const auto ours = getAudioCalls(cache, speed, sink);
        double reference = std::numeric_limits<double>::max();
        double time = reference;
        for (int run = 0; run < kRuns; ++run) {
            reference = std::min(reference, seconds(plain));
            time = std::min(time, seconds(ours));
        }
        // Reading `sink` here gives the sums a use; the printed space has no meaning.
        if (sink == 12345.0f) {
            std::printf(" ");
        }
        const double ratio = time / reference;
        const bool met = ratio <= kGoal;
        missed += met ? 0 : 1;
        std::printf("speed %4.1f   getAudio %7.2f us   plain loops %7.2f us   %5.2fx (goal %.1fx)   %s\n", speed,
                    time / kCalls * 1e6, reference / kCalls * 1e6, ratio, kGoal, met ? "ok" : "GOAL MISSED");
    }
    return missed == 0 ? 0 : 1;
}
