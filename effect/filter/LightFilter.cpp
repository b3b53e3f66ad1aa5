/*
 * Lights an image from its own alpha: an inner light is added onto the opaque parts, and an outer
 * light is laid behind an enlarged copy. filterVideo splits the strength between the two, and
 * builds each light from a vertical and then a horizontal compute pass, a box blur in two steps.
 * pass relies on the colour and range that filterVideo has put into the shared constants and fills
 * in the rest. The inner light comes first, so the outer step lays the already lit image on top.
 */
#include "effect/filter/LightFilter.h"

#include <algorithm>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "effect/filter/LightPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::LightFilter", kRows};

// Of the running sums: lines side by side in a group.
constexpr std::uint32_t kLines = 64;

// Positions a thread walks, as LightRun.hlsli reckons them.
std::uint32_t segmentLength(std::int32_t range)
{
    // A range of 5 gives 32 and a range of 10 gives 40. The floor of 32 also keeps the divisor in
    // pass above zero at range 0.
    return static_cast<std::uint32_t>(std::max(32, 4 * range));
}

}  // namespace

LightFilter::CommonResource::CommonResource()
{
    loadFilterShader(growX, "lightGrowXRun");
    loadFilterShader(growAlphaY, "lightGrowAlphaYRun");
    loadFilterShader(boxX, "lightBoxXRun");
    loadFilterShader(alphaY, "lightAlphaYRun");
    loadFilterShader(inverseAlphaY, "lightInverseAlphaYRun");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

LightFilter::CommonResource::~CommonResource() = default;

LightFilter::LightFilter() : EffectBase(L"ライト", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
}

LightFilter::~LightFilter() = default;

std::shared_ptr<EffectBase> LightFilter::create()
{
    return std::make_shared<LightFilter>();
}

void LightFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void LightFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<LightFilter&>(prototype).common;
}

LightFilter::Split LightFilter::splitOf(float strength, float ratio)
{
    // The ratio weakens one side and leaves the other at full strength. Strength 0.8 with ratio
    // 0.25 gives inner 0.6 and outer 0.8; ratio -1 leaves no outer light, ratio 1 no inner.
    if (ratio > 0.0f) {
        return {(1.0f - ratio) * strength, strength};
    }
    if (ratio < 0.0f) {
        return {strength, (1.0f + ratio) * strength};
    }
    return {strength, strength};
}

void LightFilter::pass(Media::ResourceBuffer& target, Media::ComputeShader& shader, Media::ResourceBuffer& source,
                       float divide, bool vertical)
{
    // Sizes are those of the target, which in the growing passes is larger than the source.
    auto& k = common->constantData;
    k.divide = divide;
    k.width = static_cast<std::int32_t>(target.width);
    k.height = static_cast<std::int32_t>(target.height);
    const std::uint32_t lines = vertical ? target.width : target.height;
    const std::uint32_t along = vertical ? target.height : target.width;
    const std::uint32_t length = segmentLength(k.range);
    // Both group counts round up, so the last partial group is still run. A horizontal pass over
    // 1920 x 1080 with range 10 takes 17 groups for the 1080 lines and 48 for segments of 40 along
    // them.
    computePass(target, shader, common->constant0, &k, source, nullptr, (lines + kLines - 1) / kLines,
                (along + length - 1) / length);
}

std::unique_ptr<Media::ResourceBuffer> LightFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const auto s = static_cast<float>(strength.getValue(context) / 100.0);
    const std::int32_t e = EffectItemNumber::roundToUnit(spread.getValue(context));
    const auto [inner, outer] = splitOf(s, static_cast<float>(ratio.getValue(context) / 100.0));
    // With neither light above zero the image goes back untouched, before the resources are
    // needed.
    if (!(inner > 0.0f) && !(outer > 0.0f)) {
        return std::move(image);
    }
    requireFilterResource(common.get(), "Effect::LightFilter::filterVideo");
    const Media::ColorF c = color.getColor(&context);
    auto& k = common->constantData;
    // Sets colour and range for the passes below; the zeros are filled in by pass.
    k = {{c.r, c.g, c.b, 1.0f}, e, 0.0f, 0, 0};
    // Pixels under the box: a spread of 10 covers 21. Dividing by it in both passes makes the sums
    // an average.
    const float taps = static_cast<float>(2 * e + 1);
    const auto width = image->width;
    const auto height = image->height;
    if (inner > 0.0f) {
        Media::ResourceBuffer column(width, height);
        pass(column, backlight.value ? common->inverseAlphaY : common->alphaY, *image, 1.0f / taps, true);
        Media::ResourceBuffer light(width, height);
        // The strength is applied once, in the second pass. Without backlight it is halved.
        pass(light, common->boxX, column, (backlight.value ? inner : inner / 2.0f) / taps, false);
        // Added where the image is opaque, its alpha kept.
        LightPass::offsetCopy(*image, light, 0, 0, LightPass::AddOpaque);
    }
    if (outer > 0.0f) {
        // Room for the spread on both sides: with e 10, an image of 100 x 50 grows to 120 x 70.
        // The vertical pass adds the height, the horizontal one the width.
        const auto grow = 2 * static_cast<std::uint32_t>(e);
        Media::ResourceBuffer tall(width, height + grow);
        pass(tall, common->growAlphaY, *image, 1.0f / taps, true);
        auto wide = std::make_unique<Media::ResourceBuffer>(width + grow, height + grow);
        pass(*wide, common->growX, tall, outer / taps, false);
        LightPass::offsetCopy(*wide, *image, -e, -e, LightPass::Over);
        // From here the caller gets the larger buffer in place of the one it passed in.
        image = std::move(wide);
    }
    return std::move(image);
}

}  // namespace Effect
