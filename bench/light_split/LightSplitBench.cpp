// Where the time of the light filters and the displacement map goes: each step of their
// composition timed on its own, the GPU drained after it, on a 1920 x 1080 frame at the
// benchmark rows' settings of bench/filter_compare ("発光" 拡散 100, "グロー" クロス(4本) 拡散 50,
// "拡散光" 50 / 12, "ディスプレイスメントマップ" over a 1920 x 1080 mid-grey map with "ぼかし" 5),
// beside the whole filterVideo. Reports milliseconds a frame and each step's share; no goal.
// Run pinned like the comparison: LP_NUM_THREADS=2 taskset -c 0,1.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/GpuFinish.h"
#include "bench/FilterServices.h"
#include "bench/StepSplit.h"
#include "bench/Timing.h"
#include "core/CacheService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/DefaultEffect.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/GlowFilter.h"
#include "effect/filter/LightPass.h"
#include "effect/item/EffectItem.h"
#include "effect/item/EffectItemColor.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

namespace {

using Bench::Clock;
using Bench::seconds;
using Buffer = std::unique_ptr<Media::ResourceBuffer>;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
// Frames counted per step. The loops below run from 0 to kFrames inclusive, one round more,
// because round 0 is thrown away.
const int kFrames = Bench::splitFrames(5);

// Sets an effect's items from text by their display names. A name that matches no item is passed
// over silently, so a misspelt one leaves the default in place and the benchmark measures other
// settings.
void set(Effect::EffectBase& effect, const std::vector<std::pair<const wchar_t*, const char*>>& values)
{
    for (const auto& [name, value] : values) {
        for (Effect::EffectItem* item : effect.items) {
            if (item->name == name) {
                item->fromString(value);
            }
        }
    }
}

// LightPass::extract takes a colour item by reference, and this supplies one that belongs to no
// effect. The vector is declared first because the item is constructed with it; as statics they
// are destroyed in reverse order, so the vector outlives the item.
Effect::EffectItemColor& noTint()
{
    static std::vector<Effect::EffectItem*> owner;
    static Effect::EffectItemColor color{owner, L"光色", 0, 0, 0, true, Effect::EffectItemType::ColorOptional};
    return color;
}

// Replays the composition of the glow by hand, step by step, then runs the same effect whole so
// the steps can be set against it. The sizes and angles here are written out for a spread of 50
// and have to be changed together with the setting.
void glow(Effect::EffectService& service, Render::RenderVideoTargetObject& context, const Media::ResourceBuffer& frame)
{
    const auto effect = service.createEffect(L"グロー");
    set(*effect, {{L"形状", "クロス(4本)"}, {L"拡散", "50"}});
    auto& glowFilter = dynamic_cast<Effect::GlowFilter&>(*effect);
    // The registered default instance does the blurring here, not a filter created for this
    // benchmark.
    auto& bokashi = Effect::getRegisteredDefault<Effect::BokashiFilter>(L"ぼかし");
    Bench::StepSplit split("グロー クロス(4本) 拡散 50", kFrames);
    const float transparent[4] = {};
    for (int i = 0; i <= kFrames; ++i) {
        // Cloned outside the timed steps, so this copy is charged to none of them.
        Buffer image = frame.clone();
        Buffer light;
        Buffer out;
        // Each step returns the buffer it has just written, which gives the timer a result to
        // drain the GPU on. Without that wait, queued drawing would be charged to a later step.
        split.time("extract", [&]() -> Media::ResourceBuffer& {
            light = Effect::LightPass::extract(*image, 0.8f, 32.0f * 0.4f, noTint(), context);
            return *light;
        });
        split.time("clear the glow buffer", [&]() -> Media::ResourceBuffer& {
            // A margin of 50 on each side, equal to the spread: 1920 x 1080 becomes 2020 x 1180.
            out = std::make_unique<Media::ResourceBuffer>(kWidth + 100, kHeight + 100);
            out->clear(transparent);
            return *out;
        });
        split.time("streak at 25 degrees", [&]() -> Media::ResourceBuffer& {
            glowFilter.drawRay(*out, *light, 50.0f, 1.0f, 25.0f);
            return *out;
        });
        // 115 is 25 plus 90, so the second streak crosses the first at a right angle. Both are
        // drawn into the same buffer, which is why it was cleared beforehand.
        split.time("streak at 115 degrees", [&]() -> Media::ResourceBuffer& {
            glowFilter.drawRay(*out, *light, 50.0f, 1.0f, 115.0f);
            return *out;
        });
        split.time("softening boxBlur 1 (shared blur)", [&]() -> Media::ResourceBuffer& {
            // The blur takes ownership of the buffer and hands back its result, so out must be
            // assigned again before the next step uses it.
            out = bokashi.boxBlur(std::move(out), 1, 0);
            return *out;
        });
        split.time("image added", [&]() -> Media::ResourceBuffer& {
            // The offset of 51 is the margin of 50 plus the 1 of the softening blur; changing
            // either size means changing this too.
            Effect::LightPass::offsetCopy(*out, *image, -51, -51, Effect::LightPass::AddImage);
            return *out;
        });
        // Replacing the split after round 0 drops its times, so first-use costs don't weigh on the
        // averages.
        if (i == 0) {
            split = Bench::StepSplit("グロー クロス(4本) 拡散 50", kFrames);
        }
    }
    split.print(Bench::wholeFilter(*effect, context, frame, kFrames));
}

// Builds the bloom from the extracted light blurred at four sizes, each layer added onto the
// placed image, and then times the effect whole.
void bloom(Effect::EffectService& service, Render::RenderVideoTargetObject& context, const Media::ResourceBuffer& frame)
{
    const auto effect = service.createEffect(L"発光");
    set(*effect, {{L"拡散", "100"}});
    auto& bokashi = Effect::getRegisteredDefault<Effect::BokashiFilter>(L"ぼかし");
    Bench::StepSplit split("発光 拡散 100", kFrames);
    for (int i = 0; i <= kFrames; ++i) {
        Buffer image = frame.clone();
        Buffer light;
        Buffer out;
        split.time("extract", [&]() -> Media::ResourceBuffer& {
            light = Effect::LightPass::extract(*image, 0.8f, 1.25f, noTint(), context);
            return *light;
        });
        split.time("image placed", [&]() -> Media::ResourceBuffer& {
            // A margin of 100 on each side, equal to the largest blur: the result is 2120 x 1280
            // with the image at (100, 100).
            out = image->createClipped(kWidth + 200, kHeight + 200, 100, 100);
            return *out;
        });
        // The spread halved again and again in whole numbers: 100, 50, 25, then 12 from 12.5.
        for (const int size : {100, 50, 25, 12}) {
            Buffer layer;
            split.time("light copied", [&]() -> Media::ResourceBuffer& {
                // The blur consumes the buffer it is given, so each size works on its own copy and
                // the extracted light stays whole for the next.
                layer = light->clone();
                return *layer;
            });
            // The size is part of the name, so the four blurs are told apart, while the copying
            // and adding steps use one name for all sizes.
            const std::string blur = "blur " + std::to_string(size) + " (shared blur)";
            split.time(blur.c_str(), [&]() -> Media::ResourceBuffer& {
                layer = bokashi.blur(std::move(layer), size, 0.0f, 0);
                return *layer;
            });
            split.time("layer added", [&]() -> Media::ResourceBuffer& {
                Effect::LightPass::addCentred(*out, *layer);
                return *out;
            });
        }
        if (i == 0) {
            split = Bench::StepSplit("発光 拡散 100", kFrames);
        }
    }
    split.print(Bench::wholeFilter(*effect, context, frame, kFrames));
}

// Times only the blur and the placing of the image. The pass that combines them is not run on its
// own; its cost is read off as the whole less these two.
void diffusion(Effect::EffectService& service, Render::RenderVideoTargetObject& context,
               const Media::ResourceBuffer& frame)
{
    const auto effect = service.createEffect(L"拡散光");
    set(*effect, {{L"強さ", "50"}, {L"拡散", "12"}});
    auto& bokashi = Effect::getRegisteredDefault<Effect::BokashiFilter>(L"ぼかし");
    Bench::StepSplit split("拡散光 50 / 12", kFrames);
    for (int i = 0; i <= kFrames; ++i) {
        Buffer image = frame.clone();
        Buffer blurred;
        Buffer out;
        split.time("blur 12 of a copy (shared blur)", [&]() -> Media::ResourceBuffer& {
            // The blur gets a clone because the image itself is still needed for the next step.
            // The cost of that copy is therefore inside this step.
            blurred = bokashi.blur(image->clone(), 12, 0.0f, 0);
            return *blurred;
        });
        split.time("image placed", [&]() -> Media::ResourceBuffer& {
            // A margin of 12 on each side, equal to the spread: 1944 x 1104.
            out = image->createClipped(kWidth + 24, kHeight + 24, 12, 12);
            return *out;
        });
        if (i == 0) {
            split = Bench::StepSplit("拡散光 50 / 12", kFrames);
        }
    }
    split.print(Bench::wholeFilter(*effect, context, frame, kFrames));
    std::printf("  (the combining pass is the whole less these steps)\n");
}

// The map file must exist for the whole call, since both the steps and the complete effect are
// given its path.
void displacement(Effect::EffectService& service, Render::RenderVideoTargetObject& context,
                  const Media::ResourceBuffer& frame, const std::string& greyPng)
{
    const auto effect = service.createEffect(L"ディスプレイスメントマップ");
    set(*effect, {{L"マップの種類", greyPng.c_str()}, {L"元のサイズに合わせる", "1"}, {L"変形X", "20"}});
    auto& bokashi = Effect::getRegisteredDefault<Effect::BokashiFilter>(L"ぼかし");
    auto* images = System::Singleton<Cache::CacheService>::getInstance()->getImageCache();
    const std::wstring path = System::utf8ToWide(greyPng);
    Bench::StepSplit split("ディスプレイスメントマップ 1920 x 1080 map, ぼかし 5", kFrames);
    for (int i = 0; i <= kFrames; ++i) {
        Buffer map;
        split.time("map uploaded from the image cache", [&]() -> Media::ResourceBuffer& {
            // The same path is asked for in every round, so the cost of a first read falls into
            // round 0, which is dropped below. The image is held until the upload from its raw
            // pointer is done.
            const auto image = images->getImageFile(path);
            map = Media::ResourceBuffer::makeUnique(image.get(), {});
            return *map;
        });
        split.time("map blurred by 5 (shared blur)", [&]() -> Media::ResourceBuffer& {
            map = bokashi.blur(std::move(map), 5, 0.0f, 0);
            return *map;
        });
        if (i == 0) {
            split = Bench::StepSplit("ディスプレイスメントマップ 1920 x 1080 map, ぼかし 5", kFrames);
        }
    }
    split.print(Bench::wholeFilter(*effect, context, frame, kFrames));
    // For example, a whole of 9 ms with steps of 2 and 4 ms leaves 3 ms for the displacing pass.
    std::printf("  (the displacing pass is the whole less these steps)\n");
}

// The shared blur's passes alone: one box pass per axis (boxBlur) and the blur of two per axis.
void blurPasses(const Media::ResourceBuffer& frame)
{
    auto& bokashi = Effect::getRegisteredDefault<Effect::BokashiFilter>(L"ぼかし");
    Bench::StepSplit split("shared blur on 1920 x 1080", kFrames);
    for (int i = 0; i <= kFrames; ++i) {
        // Each mode gets three blurs and one box blur, which with the plain copy at the end makes
        // 13 steps a round.
        for (const int mode : {0, 1, 2}) {
            for (const int size : {2, 12, 100}) {
                Buffer out;
                const std::string name = "mode " + std::to_string(mode) + ", blur " + std::to_string(size);
                split.time(name.c_str(), [&]() -> Media::ResourceBuffer& {
                    // The blur consumes its input, so every step here includes a clone of the
                    // frame; the "frame copied" step below shows how much to take off.
                    out = bokashi.blur(frame.clone(), size, 0.0f, mode);
                    return *out;
                });
            }
            Buffer out;
            const std::string name = "mode " + std::to_string(mode) + ", boxBlur 6";
            split.time(name.c_str(), [&]() -> Media::ResourceBuffer& {
                out = bokashi.boxBlur(frame.clone(), 6, mode);
                return *out;
            });
        }
        Buffer out;
        split.time("frame copied", [&]() -> Media::ResourceBuffer& {
            out = frame.clone();
            return *out;
        });
        if (i == 0) {
            split = Bench::StepSplit("shared blur on 1920 x 1080", kFrames);
        }
    }
    // No single filter stands behind these steps, so there is no whole to compare them with.
    split.print(0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    // The command line words name the parts to run; each part below asks picked about its own
    // name.
    const std::vector<std::string> names(argv + 1, argv + argc);
    BenchFilter::Services services;
    auto& service = services.effects();

    // The pattern's pixels are a temporary that is freed at the end of this statement, so the
    // pointer is valid only during construction.
    BenchFilter::FilterFrame input(Bench::patternPixels(kWidth, kHeight).data(), kWidth, kHeight);
    Media::ResourceBuffer& frame = input.frame;
    Render::RenderVideoTargetObject& context = input.context;

    Bench::printSplitHeading(kFrames);
    if (Bench::picked(names, "glow")) {
        glow(service, context, frame);
    }
    if (Bench::picked(names, "bloom")) {
        bloom(service, context, frame);
    }
    if (Bench::picked(names, "diffusion")) {
        diffusion(service, context, frame);
    }
    if (Bench::picked(names, "blur")) {
        blurPasses(frame);
    }
    if (Bench::picked(names, "displacement")) {
        // The process number in the name keeps two runs at the same time from writing over each
        // other's map.
        const auto png = std::filesystem::temp_directory_path() / ("light_split_" + std::to_string(::getpid()) + ".png");
        // The path is quoted for the shell, so a temporary directory with spaces in its name still
        // works.
        const std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=0x808080:s=1920x1080"
                                 " -frames:v 1 '" + png.string() + "'";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "ffmpeg could not make the map\n");
            return 1;
        }
        displacement(service, context, frame, png.string());
        std::filesystem::remove(png);
    }
    // The hook is reached through a global accessor, so it is cleared before the services and the
    // input are destroyed on return.
    Cache::mediaCacheHooks().readVideo = nullptr;
    return 0;
}
