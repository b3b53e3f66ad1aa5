#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "media/AudioBuffer.h"
#include "render/AudioCache.h"
#include "render/MediaCacheHooks.h"

namespace {

constexpr std::int32_t kSourceRate = 44100;
constexpr std::int32_t kTargetRate = 48000;
constexpr std::int32_t kCount = 1601;
constexpr std::int32_t kBlocks = 8;

std::shared_ptr<Media::AudioBlockBuffer> makeBlock(std::int32_t block)
{
    std::vector<float> data(static_cast<std::size_t>(kSourceRate) * 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i + block)));
    }
    return std::make_shared<Media::AudioBlockBuffer>(data.data(), static_cast<std::uint32_t>(data.size() * 4), 3, 32,
                                                     2);
}

struct Fixture {
    Fixture()
    {
        auto& hooks = Cache::mediaCacheHooks();
        hooks.getAudioInfo = [](const std::wstring&, std::int32_t& rate, std::int64_t& count) {
            rate = kSourceRate;
            count = std::int64_t(kSourceRate) * kBlocks;
            return true;
        };
        hooks.readAudio = [](const std::wstring&, std::int32_t block) -> std::shared_ptr<Media::AudioBlockBuffer> {
            return block >= 0 && block < kBlocks ? makeBlock(block) : nullptr;
        };
        cache = std::make_unique<Cache::AudioCache>();
        // Resident before timing.
        for (std::int32_t b = 0; b < kBlocks; ++b) {
            cache->getBlock(L"f.wav", b);
        }
        resident = makeBlock(1);
    }
    std::unique_ptr<Cache::AudioCache> cache;
    std::shared_ptr<Media::AudioBlockBuffer> resident;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_GetAudio(benchmark::State& state)
{
    auto& f = fixture();
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    std::int64_t position = kTargetRate + 1000;
    for (auto _ : state) {
        auto out = f.cache->getAudio(L"f.wav", 0, {position, kTargetRate}, kCount, 0.0, speed);
        benchmark::DoNotOptimize(out->getChannelData(0));
        position = kTargetRate + 1000 + (position + kCount) % 20000;
    }
}
BENCHMARK(BM_GetAudio)->Arg(100)->Arg(150)->Arg(-100);

// The same interpolation and box averaging, plainly over one resident block.
void BM_PlainLoops(benchmark::State& state)
{
    auto& f = fixture();
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    const std::int64_t g = speed != 1.0 ? std::llabs(std::llround(kSourceRate * speed)) : kSourceRate;
    const std::int64_t t = kTargetRate;
    const float* left = f.resident->getChannelData(0);
    const float* right = f.resident->getChannelData(1);
    std::int64_t position = 1000;
    for (auto _ : state) {
        Media::AudioBuffer out;
        out.resize(kCount, 2);
        float* outLeft = out.getChannelData(0);
        float* outRight = out.getChannelData(1);
        const std::int64_t a = g * position;
        std::int64_t index = a / t;
        const std::int64_t remainder = a % t;
        if (g < t) {
            std::int64_t p = t - remainder;
            for (std::int32_t i = 0; i < kCount; ++i) {
                const float w = static_cast<float>(p) / static_cast<float>(t);
                outLeft[i] = (left[index] - left[index + 1]) * w + left[index + 1];
                outRight[i] = (right[index] - right[index + 1]) * w + right[index + 1];
                p -= g;
                if (p <= 0) {
                    p += t;
                    ++index;
                }
            }
        } else {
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
        if (speed < 0.0) {
            std::reverse(outLeft, outLeft + kCount);
            std::reverse(outRight, outRight + kCount);
        }
        benchmark::DoNotOptimize(outLeft);
        position = 1000 + (position + kCount) % 20000;
    }
}
BENCHMARK(BM_PlainLoops)->Arg(100)->Arg(150)->Arg(-100);

}  // namespace
