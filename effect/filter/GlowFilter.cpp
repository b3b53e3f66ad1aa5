/*
 * Builds a glow from the bright parts of a picture and adds the picture back unless the light
 * alone is wanted. filterVideo extracts the light, then either draws the streaks listed by raysOf
 * or adds two blurred layers, and finally softens and composites the result. Streaks go through
 * two small tile maps, one of the light and one of the target, so that dark areas cost little.
 * Instances share shaders and one constant block in CommonResource, which createResource or
 * shareResource must set before streaks are drawn.
 */
#include "effect/filter/GlowFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "effect/filter/LightPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}, {"drawRay", true}, {"addLayer", true}};
constexpr OperationTable kOperations{"Effect::GlowFilter", kRows};

// The side of the tiles the streaks skip when no light is in reach (as shaders/GlowTile.hlsli).
constexpr std::uint32_t kGlowTile = 16;

// Rounds up so that a partial tile at the edge is covered: 1080 gives 1095 / 16 = 68, not 67.
std::uint32_t glowTileCount(std::uint32_t size)
{
    return (size + kGlowTile - 1) / kGlowTile;
}

}  // namespace

GlowFilter::CommonResource::CommonResource()
{
    loadFilterShader(ray, "glowRayShader");
    loadFilterShader(lightTiles, "glowLightTiles");
    loadFilterShader(rayReach, "glowRayReach");
    loadFilterShader(finish, "glowFinish");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

GlowFilter::CommonResource::~CommonResource() = default;

GlowFilter::GlowFilter() : EffectBase(L"グロー", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

GlowFilter::~GlowFilter() = default;

std::shared_ptr<EffectBase> GlowFilter::create()
{
    return std::make_shared<GlowFilter>();
}

void GlowFilter::createResource()
{
    // Without the service common stays null, and requireFilterResource raises when a streak is
    // drawn.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void GlowFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<GlowFilter&>(prototype).common;
}

const System::SelectList& GlowFilter::shapeList()
{
    // The numbers are the cases of raysOf, so the two must change together; 0 has no case there
    // and gets the blurred glow.
    static const System::SelectList list{{0, L"通常"},        {1, L"クロス(4本)"},  {2, L"クロス(6本)"},
                                         {3, L"クロス(8本)"}, {4, L"クロス(10本)"}, {5, L"クロス(12本)"},
                                         {6, L"ライン"}};
    return list;
}

// Lists the streaks of a shape, with angles in degrees. Shapes 1, 3, 5 and 6 use ratio to scale
// the length of some streaks and hand the shader 1, while 2 and 4 keep the full length and hand
// ratio on. Length 100, ratio 0.5 and angle 0 give {100, 1, 0} and {50, 1, 90} for shape 1.
std::vector<GlowFilter::Ray> GlowFilter::raysOf(std::int32_t shape, float length, float ratio, float angle)
{
    const float k = length;
    const float m = ratio;
    const float n = ratio * length;
    const float a = angle;
    switch (shape) {
    case 1:
        return {{k, 1, a}, {n, 1, a + 90}};
    case 2:
        return {{k, m, a}, {k, m, a + 120}, {k, m, a - 120}};
    case 3:
        return {{k, 1, a}, {n, 1, a + 45}, {k, 1, a + 90}, {n, 1, a - 45}};
    case 4:
        return {{k, m, a}, {k, m, a + 72}, {k, m, a + 144}, {k, m, a + 216}, {k, m, a + 288}};
    case 5:
        return {{k, 1, a}, {n, 1, a + 30}, {k, 1, a + 60}, {n, 1, a + 90}, {k, 1, a + 120}, {n, 1, a + 150}};
    case 6:
        return {{n, 1, a + 90}};
    default:
        return {};
    }
}

// Draws a single streak with a tile map built just for it. filterVideo instead builds the map once
// and calls drawRayThrough for its streaks.
void GlowFilter::drawRay(Media::ResourceBuffer& target, Media::ResourceBuffer& light, float length, float ratio,
                         float angle)
{
    // Written as a negation so that a NaN length returns too.
    if (!(length > 0.0f)) {
        return;
    }
    requireFilterResource(common.get(), "Effect::GlowFilter::drawRay");
    if (light.width == 0 || light.height == 0 || target.width == 0 || target.height == 0) {
        // Every tap falls outside: the streak adds nothing.
        return;
    }
    auto tiles = litTiles(light);
    drawRayThrough(target, light, *tiles, length, ratio, angle);
}

// Reduces the light to one texel per tile. The map depends on the light alone, so it serves
// streaks of any angle or length. The caller must have checked that common is set and that the
// light has pixels.
std::unique_ptr<Media::ResourceBuffer> GlowFilter::litTiles(Media::ResourceBuffer& light)
{
    auto tiles = std::make_unique<Media::ResourceBuffer>(glowTileCount(light.width), glowTileCount(light.height),
                                                         Media::Direct3DService::Get().pixelFormat,
                                                         Media::ResourceBuffer::Overwritten{});
    common->lightTiles.draw(*tiles, light, nullptr);
    return tiles;
}

void GlowFilter::drawRayThrough(Media::ResourceBuffer& target, Media::ResourceBuffer& light,
                                Media::ResourceBuffer& tiles, float length, float ratio, float angle, bool over)
{
    // Degrees to radians: the factor is pi / 180.
    const float t = angle * 0.017453292f;
    const float diagonal = std::hypot(static_cast<float>(light.width), static_cast<float>(light.height));
    // About one sample per pixel of length, with at least 5 and no more than the light's diagonal.
    // A 300 x 400 light has diagonal 500, so length 2000 takes 500 samples spaced 4 apart, while
    // length 3 takes 5 spaced 0.6 apart.
    const auto samples = std::max(5, static_cast<std::int32_t>(std::ceil(std::min(length, diagonal))));
    const float unit = length / static_cast<float>(samples);
    auto& c = common->constantData;
    // The first pair lines up the centres: a light 100 wide in a target 300 wide gives -100. The
    // second is the step between samples, which at angle 0 runs along y and at 90 along negative
    // x.
    c = {{static_cast<float>(static_cast<std::int32_t>(light.width) - static_cast<std::int32_t>(target.width)) * 0.5f,
          static_cast<float>(static_cast<std::int32_t>(light.height) - static_cast<std::int32_t>(target.height))
              * 0.5f},
         {-std::sin(t) * unit, std::cos(t) * unit},
         ratio,
         samples,
         {0.0f, 0.0f}};
    // Most of a frame is usually dark: the streak's taps run only in the tiles with light in reach.
    Media::ResourceBuffer reach(glowTileCount(target.width), glowTileCount(target.height),
                                Media::Direct3DService::Get().pixelFormat, Media::ResourceBuffer::Overwritten{});
    // Has to run before the streak pass, which reads reach as its second texture. Both passes use
    // the same constants.
    constantPass(reach, common->rayReach, common->constant0, &c, tiles);
    // A target that has not been cleared needs over for its first streak, because adding would
    // blend with whatever the buffer held.
    constantPass(target, common->ray, common->constant0, &c, light, &reach,
                 LightPass::state(over ? LightPass::Replace : LightPass::AddLayer));
}

void GlowFilter::addLayer(Media::ResourceBuffer& target, Media::ResourceBuffer& layer)
{
    LightPass::offsetCopy(target, layer, LightPass::centreOffset(layer.width, target.width),
                          LightPass::centreOffset(layer.height, target.height), LightPass::AddLayer);
}

std::unique_ptr<Media::ResourceBuffer> GlowFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t form = shape.value;
    float gain = 32.0f * static_cast<float>(strength.getValue(context)) / 100.0f;
    // Shape 0 gets four times the gain: strength 50 gives 16 for streaks and 64 here.
    if (form == 0) {
        gain *= 4.0f;
    }
    auto light = LightPass::extract(*image, static_cast<float>(threshold.getValue(context) / 100.0), gain,
                                    lightColor, context);
    const std::int32_t e = EffectItemNumber::roundToUnit(spread.getValue(context));
    const bool fixed = fixedSize.value || context.frameBuffer;
    // The spread is added on both sides, so width 100 with e = 20 gives 140; a fixed size cuts the
    // glow off at the picture's edges.
    const std::uint32_t width = fixed ? image->width : image->width + 2 * static_cast<std::uint32_t>(e);
    const std::uint32_t height = fixed ? image->height : image->height + 2 * static_cast<std::uint32_t>(e);
    // The first streak writes every texel, adding onto nothing: the buffer is cleared only when
    // no streak is drawn.
    auto glow = std::make_unique<Media::ResourceBuffer>(width, height, Media::Direct3DService::Get().pixelFormat,
                                                        Media::ResourceBuffer::Overwritten{});
    bool written = false;
    const auto rays = raysOf(form, static_cast<float>(e), static_cast<float>(ratio.getValue(context) / 100.0),
                             static_cast<float>(angle.getValue(context)));
    if (!rays.empty() && light->width > 0 && light->height > 0) {
        requireFilterResource(common.get(), "Effect::GlowFilter::drawRay");
        const auto tiles = litTiles(*light);
        for (const Ray& ray : rays) {
            // A ratio of 0 makes some streaks zero long. Skipping them without setting written
            // leaves the overwriting to the first streak that is really drawn.
            if (ray.length > 0.0f) {
                drawRayThrough(*glow, *light, *tiles, ray.length, ray.ratio, ray.angle, !written);
                written = true;
            }
        }
    }
    // Also reached when the light is empty or all streaks had no length; the layers and blur below
    // need defined texels.
    if (!written) {
        const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glow->clear(transparent);
    }
    if (rays.empty()) {
        // "通常" and unknown shapes: a soft glow of two layers.
        auto& bokashi = getRegisteredDefault<BokashiFilter>(L"ぼかし");
        // The spread is split between the blurs: e = 5 passes 2 here and 3 to the next, which
        // blurs this result further. The light is given away, which is fine because no streaks
        // were drawn from it in this branch.
        auto layer = bokashi.blur(std::move(light), e / 2, 0.0f, 0);
        addLayer(*glow, *layer);
        layer = bokashi.boxBlur(std::move(layer), e - e / 2, 0);
        addLayer(*glow, *layer);
    }
    const std::int32_t soften = EffectItemNumber::roundToUnit(blur.getValue(context));
    if (soften > 0) {
        // The softening is the shared blur's, which must be registered even where this pass stands in for it.
        getRegisteredDefault<BokashiFilter>(L"ぼかし");
    }
    if (soften == 1) {
        // The default softening and the picture's adding in one pass that writes every pixel: box
        // passes of radius 1 cost more in running sums than the nine reads, and each pass would write
        // the grown frame again.
        requireFilterResource(common.get(), "Effect::GlowFilter::filterVideo");
        // Softening by 1 spreads one pixel to each side, hence 2 in width and height.
        const std::uint32_t grow = fixed ? 0 : 2;
        auto out = std::make_unique<Media::ResourceBuffer>(glow->width + grow, glow->height + grow,
                                                           Media::Direct3DService::Get().pixelFormat,
                                                           Media::ResourceBuffer::Overwritten{});
        // With the light alone the picture is read from far outside it, as 0, which adds nothing.
        constexpr std::int32_t kOutside = -(1 << 24);
        const std::int32_t constants[4] = {
            fixed ? 1 : 2, fixed ? 1 : 2,
            lightOnly.value ? kOutside : LightPass::centreOffset(image->width, out->width),
            lightOnly.value ? kOutside : LightPass::centreOffset(image->height, out->height)};
        LightPass::draw(*out, common->finish, constants, *glow, LightPass::Replace, image.get());
        return out;
    }
    // A value of 1 has returned above, so the radius is at least 2 here.
    if (soften > 0) {
        glow = getRegisteredDefault<BokashiFilter>(L"ぼかし").boxBlur(std::move(glow), soften, fixed ? 1 : 0);
    }
    if (lightOnly.value) {
        return glow;
    }
    // Centred on the glow's present size, since the softening may have changed it from width x
    // height.
    LightPass::offsetCopy(*glow, *image, LightPass::centreOffset(image->width, glow->width),
                          LightPass::centreOffset(image->height, glow->height), LightPass::AddImage);
    return glow;
}

}  // namespace Effect
