// "パーティクル出力" at its limit: 10,000 particles of a 64 x 64 picture, turned about random
// axes, spread all round and fading, drawn into a 1920 x 1080 frame with LP_NUM_THREADS 2.
// Goal: emitting and simulating the particles into the vertex list takes at most the time, in
// the same run, of drawing the finished list (the draw until the GPU is done, less the wait
// alone).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/GpuFinish.h"
#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/object/ParticleOutput.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/VertexListTemplate.h"
#include "media/resource/ResourceService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using Clock = Bench::Clock;
using Bench::median;
using Bench::seconds;
constexpr std::uint32_t kPicture = 64;
constexpr std::uint32_t kFrameWidth = 1920;
constexpr std::uint32_t kFrameHeight = 1080;
constexpr int kWarmUp = 3;
constexpr int kRounds = 25;
// 500 a second for 30 seconds: 15,000 emitted, the newest 10,000 alive.
constexpr double kTime = 900;

void fixed(Effect::EffectItemNumber& item, double value)
{
    item.setValueAt(value, 0);
}

std::unique_ptr<Media::ResourceBuffer> picture()
{
    auto image = Media::ImageBuffer::makeShared(28, kPicture, kPicture, 0);
    auto* p = static_cast<std::uint8_t*>(image->pixels.data);
    for (std::uint32_t i = 0; i < kPicture * kPicture; ++i) {
        const std::uint32_t x = i % kPicture;
        const std::uint32_t y = i / kPicture;
        p[i * 4 + 0] = static_cast<std::uint8_t>(x * 4);
        p[i * 4 + 1] = static_cast<std::uint8_t>(y * 4);
        p[i * 4 + 2] = static_cast<std::uint8_t>((x ^ y) * 4);
        p[i * 4 + 3] = 255;
    }
    auto buffer = Media::ResourceBuffer::makeUnique(image.get(), Media::YuvConvertOption{});
    buffer->createShaderResourceView();
    return buffer;
}

int measure()
{
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;

    Edit::Scene scene(1, 1);
    scene.width = kFrameWidth;
    scene.height = kFrameHeight;
    auto object = std::make_shared<Edit::Object>(0, 0, 3000);
    Effect::ParticleOutput effect;
    fixed(effect.rate, 500);
    // Within about 500 pixels of the middle after 20 seconds.
    fixed(effect.velocity, 25);
    fixed(effect.spread, 360);
    fixed(effect.transparencySpeed, 2);
    fixed(effect.angleSpeed, 0.5);
    effect.randomRotation3D.value = true;

    Render::RenderVideoTargetObject base;
    base.scene = &scene;
    base.object = object;
    base.frame = static_cast<std::int32_t>(kTime);
    base.time = kTime;
    base.updateSectionTime();

    auto source = picture();
    Media::RenderBuffer frame(10, 1, 0);
    frame.createTexture2D(kFrameWidth, kFrameHeight);
    base.view.target = &frame;

    std::vector<double> simulate;
    std::vector<double> draw;
    std::vector<double> wait;
    std::size_t vertices = 0;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        Render::RenderVideoTargetObject context = base;
        auto t0 = Clock::now();
        if (!effect.emitParticles(context, kPicture, kPicture)) {
            std::fprintf(stderr, "no particles\n");
            return 1;
        }
        const double simulated = seconds(Clock::now() - t0);
        vertices = dynamic_cast<Media::VertexListTemplate<Media::XYZ_UV>&>(*context.vertexList).vertices.size();
        t0 = Clock::now();
        effect.drawObject(context, frame, source.get());
        Bench::finishGpu(frame.texture);
        const double drawn = seconds(Clock::now() - t0);
        t0 = Clock::now();
        Bench::finishGpu(frame.texture);
        const double waited = seconds(Clock::now() - t0);
        if (i >= kWarmUp) {
            simulate.push_back(simulated);
            draw.push_back(drawn);
            wait.push_back(waited);
        }
    }
    if (vertices != 40000) {
        std::fprintf(stderr, "%zu particles, not 10,000\n", vertices / 4);
        return 1;
    }
    const double simulated = median(simulate);
    const double drawn = median(draw) - median(wait);
    const double ratio = simulated / drawn;
    std::printf("LP_NUM_THREADS=%s: 10,000 particles of %u x %u into %u x %u\n", std::getenv("LP_NUM_THREADS"),
                kPicture, kPicture, kFrameWidth, kFrameHeight);
    std::printf("  simulate and append %.2f ms, draw the list %.2f ms (wait alone %.2f ms)\n", simulated * 1e3,
                drawn * 1e3, median(wait) * 1e3);
    std::printf("  simulation / draw = %.2f (goal: at most 1) %s\n", ratio, ratio <= 1.0 ? "met" : "MISSED");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"2"}, measure);
}
