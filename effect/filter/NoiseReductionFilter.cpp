/*
 * Smooths an image in a single shader pass over a square neighbourhood of each pixel. filterVideo
 * turns the range, strength and threshold items into a small constant block and replaces the image
 * with the pass's output of the same size. Unlike a filter with an early exit, it needs its shader
 * for every frame, so createResource or shareResource must have run first.
 */
#include "effect/filter/NoiseReductionFilter.h"

#include <cstdint>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::NoiseReductionFilter", kRows};

// Handed to the pass as raw bytes with its size, so the order and types of the members are the
// shader's contract.
struct SmoothConstant {
    std::int32_t range;
    float level;
    float limit;
};

}  // namespace

NoiseReductionFilter::CommonResource::CommonResource()
{
    loadFilterShader(smooth, "noiseReductionShader");
}

NoiseReductionFilter::CommonResource::~CommonResource() = default;

NoiseReductionFilter::NoiseReductionFilter()
    : EffectBase(L"ノイズ除去", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    declareOperations(kOperations);
    filterObject = true;
}

NoiseReductionFilter::~NoiseReductionFilter() = default;

std::shared_ptr<EffectBase> NoiseReductionFilter::create()
{
    return std::make_shared<NoiseReductionFilter>();
}

void NoiseReductionFilter::createResource()
{
    // Leaves common as it was, and filterVideo then meets the missing shader in its own check.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void NoiseReductionFilter::shareResource(EffectBase& prototype)
{
    // Both instances then hold the same shader, which lives until the last of them lets go; a
    // prototype of another class throws std::bad_cast.
    common = dynamic_cast<NoiseReductionFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> NoiseReductionFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                         std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::NoiseReductionFilter::filterVideo");
    const std::int32_t r = EffectItemNumber::roundToUnit(range.getValue(context));
    // The square reaches r pixels to each side of the centre one, so r = 2 gives a side of 5. The
    // side is odd for every r, hence never a zero divisor.
    const auto side = static_cast<float>(2 * r + 1);
    // The strength is spread over the square's pixels, so a wider range doesn't strengthen the
    // effect by itself: strength 100 with r = 2 gives 1 / 25 = 0.04 for each.
    const SmoothConstant constant{r, static_cast<float>(strength.getValue(context) * 0.01) / (side * side),
                            static_cast<float>(threshold.getValue(context)) / 512.0f};
    return replacePass(std::move(image), common->smooth, &constant, sizeof constant, image->width, image->height);
}

}  // namespace Effect
