// Goals, on one core, over 10 minutes of 48 kHz stereo in 1,601-sample blocks: "音量フェード"
// and "モノラル化" each within 1.5x a plain per-sample loop of their formula over the same
// blocks in the same run (best of several runs). "音量調整" touches no sample; its time is
// reported beside them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "effect/filter/AudioFadeFilter.h"
#include "effect/filter/AudioMonoFilter.h"
#include "effect/filter/AudioVolume.h"
#include "media/AudioBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioTargetObject.h"

namespace {

using Clock = std::chrono::steady_clock;
using Blocks = std::vector<std::unique_ptr<Media::AudioBuffer>>;
constexpr int kRuns = 5;
constexpr std::int32_t kBlock = 1601;
constexpr std::int32_t kBlocks = 48000 * 600 / kBlock;
int missed = 0;

Blocks makeBlocks()
{
    Blocks blocks(kBlocks);
    for (auto& block : blocks) {
        block = std::make_unique<Media::AudioBuffer>();
        block->resize(kBlock, 2);
    }
    return blocks;
}

// Fresh samples before every run, so that repeated gains drift into neither denormals nor
// infinities; the refill is not timed.
void refill(Blocks& blocks)
{
    for (auto& block : blocks) {
        for (std::int32_t c = 0; c < 2; ++c) {
            float* plane = block->getChannelData(c);
            for (std::int32_t i = 0; i < kBlock; ++i) {
                plane[i] = static_cast<float>((i * 7 + c * 3) % 200 - 100) / 256.0f;
            }
        }
    }
}

double bestSeconds(Blocks& blocks, const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        refill(blocks);
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void report(const char* name, double time, double plain, double limit)
{
    const double ratio = time / plain;
    const bool met = ratio <= limit;
    missed += met ? 0 : 1;
    std::printf("%-14s %8.2f ms   plain loop %8.2f ms   %5.2fx (goal %.1fx)   %s\n", name, time * 1e3, plain * 1e3,
                ratio, limit, met ? "ok" : "GOAL MISSED");
}

}  // namespace

int main()
{
    Edit::Scene scene(1, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    // A 10-minute object whose every block lies in the fade-out: the fade ramps each one.
    auto object = std::make_shared<Edit::Object>(0, 0, 30 * 600);
    Render::RenderAudioTargetObject context;
    context.scene = &scene;
    context.object = object;
    context.frame = 30 * 600 - 297;
    context.time = context.frame;
    context.updateSectionTime();
    Blocks blocks = makeBlocks();

    Effect::AudioFadeFilter fade;
    fade.fadeIn.setValueAt(0.0, 0);
    fade.fadeOut.setValueAt(10.0, 0);
    const double fadeTime = bestSeconds(blocks, [&] {
        for (auto& block : blocks) {
            block = fade.filterAudio(context, std::move(block));
        }
    });
    // The gains the filter works out for that frame: r = 9.9 s of 10 s.
    const double g0 = 297.0 / 300.0;
    const double g1 = 296.0 / 300.0;
    const double plainFade = bestSeconds(blocks, [&] {
        for (auto& block : blocks) {
            const std::int32_t n = block->sampleCount;
            for (std::int32_t c = 0; c < 2; ++c) {
                float* plane = block->getChannelData(c);
                for (std::int32_t i = 0; i < n; ++i) {
                    plane[i] *= static_cast<float>(g0 + i * (g1 - g0) / n);
                }
            }
        }
    });
    report("音量フェード", fadeTime, plainFade, 1.5);

    Effect::AudioMonoFilter mono;
    mono.ratio.setValueAt(-50.0, 0);
    const double monoTime = bestSeconds(blocks, [&] {
        for (auto& block : blocks) {
            block = mono.filterAudio(context, std::move(block));
        }
    });
    const double plainMono = bestSeconds(blocks, [&] {
        for (auto& block : blocks) {
            float* left = block->getChannelData(0);
            float* right = block->getChannelData(1);
            for (std::int32_t i = 0; i < block->sampleCount; ++i) {
                const float m = left[i] + 0.5f * right[i];
                left[i] = m;
                right[i] = m;
            }
        }
    });
    report("モノラル化", monoTime, plainMono, 1.5);

    Effect::AudioVolume volume;
    volume.volume.setValueAt(50.0, 0);
    const double volumeTime = bestSeconds(blocks, [&] {
        for (auto& block : blocks) {
            context.objectGainLeft = context.objectGainRight = 1.0f;
            block = volume.filterAudio(context, std::move(block));
        }
    });
    std::printf("%-14s %8.2f ms   (gains only)\n", "音量調整", volumeTime * 1e3);
    return missed == 0 ? 0 : 1;
}
