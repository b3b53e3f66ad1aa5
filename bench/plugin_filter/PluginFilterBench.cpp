// Goal: one 1920 x 1080 picture through the sample filter plug-in's video call (read_image,
// the plug-in's inversion, write_image) takes at most 1.5x a bare read-back of an 8-bit RGBA
// frame of that size plus the upload of the same bytes, in the same run; medians of 20, with
// 8 and with 2 llvmpipe threads.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/PatternPicture.h"
#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/FilterPluginService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using Bench::Clock;
using Bench::median;
using Bench::seconds;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
// Timed passes kept per side. Both loops run two more, so 22 passes leave 20 samples for the
// median.
constexpr int kFrames = 20;
constexpr double kGoal = 1.5;

// Returns 0 when the goal is met, 1 when it is missed and 2 when the filter yields no usable
// picture, so a broken run differs from a slow one.
int measure()
{
    // Locals are destroyed in reverse order, so these three outlive the filter, the effect and the
    // buffers declared below.
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> holder;
    System::Singleton<Resource::ResourceService> resources;
    auto& service = Media::Direct3DService::Get();

    Plugin::FilterPluginService filters(false);
    const auto plugin = filters.registerPlugin(std::filesystem::path(QV_SAMPLE_FILTER).wstring());
    const auto effect = std::make_shared<Plugin::FilterPluginEffect>(plugin, false);
    Edit::Scene scene{1, 0};
    scene.width = kWidth;
    scene.height = kHeight;
    Render::RenderVideoTargetObject context;
    // The context points at the local scene, which must stay declared before it to outlive it.
    context.scene = &scene;
    context.object = std::make_shared<Edit::Object>(0, 0, 99);
    context.updateSectionTime();

    std::vector<double> filtered;
    for (int i = 0; i < kFrames + 2; ++i) {
        // Made before the clock starts, so drawing the pattern is not timed, and made anew each
        // pass because the call below moves it away.
        auto image = Bench::patternPicture(kWidth, kHeight);
        const auto start = Clock::now();
        auto result = effect->filterVideo(context, std::move(image));
        if (!result || result->width != kWidth) {
            std::printf("the filter gave no picture\n");
            return 2;
        }
        // The first two passes only warm up. The result is still alive when the time is taken, so
        // freeing it is not counted.
        if (i >= 2) {
            filtered.push_back(seconds(start));
        }
    }

    Media::RenderBuffer frame(Platform::Gpu::kFormatRgba8Unorm, 1, 0);
    {
        // The scope is needed just for creating the texture and ends before the timed loop.
        Platform::Gpu::ContextScope scope(*service.device);
        frame.createTexture2D(kWidth, kHeight);
    }
    std::vector<std::uint8_t> bytes(std::size_t(kWidth) * kHeight * 4);
    std::vector<double> bare;
    for (int i = 0; i < kFrames + 2; ++i) {
        const auto start = Clock::now();
        frame.copyToRGBA(bytes.data());
        // A new buffer each pass puts its creation inside the measured time, while its destruction
        // falls after the clock is read.
        Media::ResourceBuffer upload(0, 0, Platform::Gpu::kFormatRgba8Unorm);
        upload.copyFromRGBA(Platform::Gpu::kFormatRgba8Unorm, bytes.data(), kWidth, kHeight);
        if (i >= 2) {
            bare.push_back(seconds(start));
        }
    }

    const double ours = median(filtered);
    const double reference = median(bare);
    // With medians of 15 ms and 10 ms this is 1.5, which still passes because the comparison
    // includes the goal.
    const double ratio = ours / reference;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("LP_NUM_THREADS=%s: filter %.2f ms, read-back + upload %.2f ms, %.2fx (goal %.1fx)   %s\n",
                threads ? threads : "(default)", ours * 1e3, reference * 1e3, ratio, kGoal,
                ratio <= kGoal ? "ok" : "GOAL MISSED");
    return ratio <= kGoal ? 0 : 1;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"8", "2"}, measure);
}
