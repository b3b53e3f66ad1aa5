/*
 * Turns the image by quarter turns with a shader pass that remaps pixels. filterVideo rounds the
 * track to a whole number of turns, then picks a direct remap for half turns or a transposed one,
 * with width and height swapped, for odd turns. createResource builds the shaders on one instance
 * and shareResource passes them on; full turns need no shader and return the input buffer itself.
 */
#include "effect/filter/BasicRotate.h"

#include <cstdint>

#include "effect/OperationTable.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BasicRotate", kRows};

struct RemapConstant {
    std::int32_t offset[2];
    std::int32_t step[2];
};

}  // namespace

BasicRotate::CommonResource::CommonResource()
{
    loadFilterShader(remap, "remapShader");
    loadFilterShader(remapTransposed, "remapTransposedShader");
}

BasicRotate::BasicRotate() : EffectBase(L"ローテーション", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

BasicRotate::~BasicRotate() = default;

std::shared_ptr<EffectBase> BasicRotate::create()
{
    return std::make_shared<BasicRotate>();
}

void BasicRotate::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void BasicRotate::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<BasicRotate&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> BasicRotate::filterVideo(Render::RenderVideoTargetObject& context,
                                                                std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const std::int32_t n = EffectItemNumber::roundToUnit(quarterTurns.getValue(context));
    const std::uint32_t w = image->width;
    const std::uint32_t h = image->height;
    const auto wi = static_cast<std::int32_t>(w);
    const auto hi = static_cast<std::int32_t>(h);
    // Skips the resource check for 0, 4 and -4, which reach the default case and use no shader.
    if (n % 4 != 0) {
        requireFilterResource(common.get(), "Effect::BasicRotate::filterVideo");
    }
    switch (n) {
    // Turns that differ by 4 end in the same place, so 1 and -3 share a case, as do 2 and -2, and
    // 3 and -1.
    case 1:
    case -3: {
        // For a 4 by 3 image the offset is {0, 2}: rows run backwards from the last one while
        // columns run forwards, and the output is 3 by 4.
        const RemapConstant c{{0, hi - 1}, {1, -1}};
        return replacePass(std::move(image), common->remapTransposed, &c, sizeof c, h, w);
    }
    case 2:
    case -2: {
        const RemapConstant c{{wi - 1, hi - 1}, {-1, -1}};
        return replacePass(std::move(image), common->remap, &c, sizeof c, w, h);
    }
    case 3:
    case -1: {
        const RemapConstant c{{wi - 1, 0}, {-1, 1}};
        return replacePass(std::move(image), common->remapTransposed, &c, sizeof c, h, w);
    }
    default:
        return std::move(image);
    }
}

}  // namespace Effect
