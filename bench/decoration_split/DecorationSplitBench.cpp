// Where the time of the drop shadow and the edge extraction goes: each step of their
// composition timed on its own, the GPU drained after it, on bench/filter_compare's 1920 x 1080
// frame settings ("ドロップシャドウ" defaults, "エッジ抽出" luminance), beside the whole filterVideo
// and the copy and read-back that every row of the comparison pays. Reports milliseconds a frame
// and each step's share; no goal. Run pinned like the comparison: LP_NUM_THREADS=2 taskset -c 0,1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/FilterServices.h"
#include "bench/GpuFinish.h"
#include "bench/StepSplit.h"
#include "bench/Timing.h"
#include "effect/DefaultEffect.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/DropShadowFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using Bench::Clock;
using Bench::seconds;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
const int kFrames = Bench::splitFrames(10);

// The drop shadow's steps at the defaults (X -40, Y 24, 濃さ 40, 拡散 10, black): the alpha blurred
// alone, then the picture drawn over the coloured shadow into the result.
void dropShadow(Effect::EffectService& service, Render::RenderVideoTargetObject& context,
                const Media::ResourceBuffer& frame)
{
    const auto effect = service.createEffect(L"ドロップシャドウ");
    auto& filter = dynamic_cast<Effect::DropShadowFilter&>(*effect);
    auto& bokashi = Effect::getRegisteredDefault<Effect::BokashiFilter>(L"ぼかし");
    const char* name = "ドロップシャドウ defaults";
    Bench::StepSplit split(name, kFrames);
    for (int i = 0; i <= kFrames; ++i) {
        Buffer image = frame.clone();
        Buffer alpha;
        Buffer out;
        split.time("alpha blurred by 10 (shared blur's blurAlpha)", [&]() -> Media::ResourceBuffer& {
            alpha = bokashi.blurAlpha(*image, 10);
            return *alpha;
        });
        split.time("result buffer made", [&]() -> Media::ResourceBuffer& {
            out = std::make_unique<Media::ResourceBuffer>(40 + alpha->width, 24 + alpha->height);
            return *out;
        });
        split.time("picture over the coloured shadow", [&]() -> Media::ResourceBuffer& {
            auto& common = *filter.resource();
            common.constantData = {{0.0f, 0.0f, 0.0f, 0.4f}, {0, 24}, {50, 10}};
            Effect::constantPass(*out, common.shadowOver, common.constant0, &common.constantData, *image,
                                 alpha.get());
            return *out;
        });
        if (i == 0) {
            split = Bench::StepSplit(name, kFrames);
        }
    }
    split.print(Bench::wholeFilter(*effect, context, frame, kFrames));
}

void edge(Effect::EffectService& service, Render::RenderVideoTargetObject& context, const Media::ResourceBuffer& frame)
{
    const auto effect = service.createEffect(L"エッジ抽出");
    const char* name = "エッジ抽出 luminance";
    Bench::StepSplit split(name, kFrames);
    for (int i = 0; i <= kFrames; ++i) {
        Buffer image = frame.clone();
        Buffer out;
        split.time("filterVideo", [&]() -> Media::ResourceBuffer& {
            out = effect->filterVideo(context, std::move(image));
            return *out;
        });
        if (i == 0) {
            split = Bench::StepSplit(name, kFrames);
        }
    }
    split.print(Bench::wholeFilter(*effect, context, frame, kFrames));
}

// What every row pays besides its filter: the frame's copy and the result's read-back.
void overhead(const Media::ResourceBuffer& frame)
{
    const char* name = "per frame of the comparison";
    Bench::StepSplit split(name, kFrames);
    for (int i = 0; i <= kFrames; ++i) {
        Buffer image;
        split.time("frame copied", [&]() -> Media::ResourceBuffer& {
            image = frame.clone();
            return *image;
        });
        split.time("1920 x 1080 read back", [&]() -> Media::ResourceBuffer& { return *image; });
        Buffer big;
        split.time("1980 x 1124 buffer made", [&]() -> Media::ResourceBuffer& {
            big = std::make_unique<Media::ResourceBuffer>(1980, 1124);
            return *big;
        });
        split.time("1980 x 1124 read back", [&]() -> Media::ResourceBuffer& { return *big; });
        if (i == 0) {
            split = Bench::StepSplit(name, kFrames);
        }
    }
    split.print(0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> names(argv + 1, argv + argc);
    BenchFilter::Services services;
    auto& service = services.effects();

    BenchFilter::FilterFrame input(Bench::patternPixels(kWidth, kHeight).data(), kWidth, kHeight);
    Media::ResourceBuffer& frame = input.frame;
    Render::RenderVideoTargetObject& context = input.context;

    Bench::printSplitHeading(kFrames);
    if (Bench::picked(names, "shadow")) {
        dropShadow(service, context, frame);
    }
    if (Bench::picked(names, "edge")) {
        edge(service, context, frame);
    }
    if (Bench::picked(names, "overhead")) {
        overhead(frame);
    }
    return 0;
}
