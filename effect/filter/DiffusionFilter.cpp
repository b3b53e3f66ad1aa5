/*
 * Adds a diffuse glow by blurring a copy of the image and combining it with the original.
 * filterVideo gets the blur from the registered blur effect, places the original on a canvas of
 * the blurred size and draws the combine shader over it. Only that shader is kept in
 * CommonResource; the constants are built on the stack for each call.
 */
#include "effect/filter/DiffusionFilter.h"

#include <cstdint>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "effect/filter/LightPass.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::DiffusionFilter", kRows};

}  // namespace

DiffusionFilter::CommonResource::CommonResource()
{
    loadFilterShader(combine, "diffusionShader");
}

DiffusionFilter::CommonResource::~CommonResource() = default;

DiffusionFilter::DiffusionFilter() : EffectBase(L"拡散光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    declareOperations(kOperations);
    filterObject = true;
}

DiffusionFilter::~DiffusionFilter() = default;

std::shared_ptr<EffectBase> DiffusionFilter::create()
{
    return std::make_shared<DiffusionFilter>();
}

void DiffusionFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void DiffusionFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<DiffusionFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> DiffusionFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                    std::unique_ptr<Media::ResourceBuffer>&& image)
{
    requireFilterResource(common.get(), "Effect::DiffusionFilter::filterVideo");
    const std::int32_t e = EffectItemNumber::roundToUnit(spread.getValue(context));
    // A frame buffer has to keep its size, so it forces the fixed mode whatever the item says.
    const bool fixed = fixedSize.value || context.frameBuffer;
    // The blur consumes its input, hence the clone: the original is still needed for the canvas
    // and for the combine pass.
    auto blurred = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(image->clone(), e, 0.0f, fixed ? 1 : 0);
    // The canvas takes its size from the blurred result, so it follows whatever size the blur
    // returned.
    auto out = image->createClipped(blurred->width, blurred->height,
                                    LightPass::centreOffset(blurred->width, image->width),
                                    LightPass::centreOffset(blurred->height, image->height));
    // Two integers and two floats fill one 16-byte register. The offset arguments are swapped
    // compared with the canvas above, because this offset relates the blurred image to the
    // original and not the reverse.
    struct {
        std::int32_t offset[2];
        float level;
        float padding;
    } constants{{LightPass::centreOffset(image->width, blurred->width),
                 LightPass::centreOffset(image->height, blurred->height)},
                static_cast<float>(strength.getValue(context) / 100.0),
                0.0f};
    // out already contains the original, and the pass blends onto it while reading both the
    // blurred copy and the untouched input.
    LightPass::draw(*out, common->combine, &constants, *blurred, LightPass::Over, image.get());
    return out;
}

}  // namespace Effect
