/*
 * Adds a coloured, blurred copy of a picture's silhouette, shifted by X and Y. filterVideo has two
 * paths: by default it blurs the alpha and composites shadow and picture into one larger buffer,
 * then corrects the view's centre; with separateObject on it sends the shadow through the
 * context's own output and returns the picture untouched. Only the first path uses the resource
 * set that shareResource spreads among instances, and its constants are written and drawn within
 * one context scope.
 */
#include "effect/filter/DropShadowFilter.h"

#include <algorithm>
#include <cstdlib>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::DropShadowFilter", kRows};

// Of the shared blur: the image grows by the blur.
constexpr std::int32_t kBlurGrowing = 0;

}  // namespace

// Four floats and four integers make 32 bytes, a multiple of 16 as Direct3D constant buffers need,
// so no padding member is required.
static_assert(sizeof(DropShadowFilter::CommonResource::Constant) == 32);

DropShadowFilter::CommonResource::CommonResource()
{
    loadFilterShader(shadowOver, "shadowOverShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, sizeof(Constant));
}

DropShadowFilter::CommonResource::~CommonResource() = default;

DropShadowFilter::DropShadowFilter() : EffectBase(L"ドロップシャドウ", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

DropShadowFilter::~DropShadowFilter() = default;

std::shared_ptr<EffectBase> DropShadowFilter::create()
{
    return std::make_shared<DropShadowFilter>();
}

void DropShadowFilter::createResource()
{
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void DropShadowFilter::shareResource(EffectBase& prototype)
{
    common = dynamic_cast<DropShadowFilter&>(prototype).common;
}

std::unique_ptr<Media::ResourceBuffer> DropShadowFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                     std::unique_ptr<Media::ResourceBuffer>&& image)
{
    const Media::ColorF c = color.getColor(&context);
    const auto k = static_cast<float>(density.getValue(context) * 0.01);
    // All four channels take the same factor, as a premultiplied colour requires: opaque white at
    // density 40 becomes 0.4 in each.
    const float shade[4] = {c.r * k, c.g * k, c.b * k, c.a * k};
    const std::int32_t b = EffectItemNumber::roundToUnit(spread.getValue(context));
    const std::int32_t dx = EffectItemNumber::roundToUnit(x.getValue(context));
    const std::int32_t dy = EffectItemNumber::roundToUnit(y.getValue(context));
    auto& bokashi = getRegisteredDefault<BokashiFilter>(L"ぼかし");
    if (separateObject.value) {
        if (context.view.target == nullptr) {
            // A render without a frame has nowhere to put the shadow.
            return std::move(image);
        }
        Resource::ShaderSet& set = *Resource::ShaderResources::get().set;
        auto shadow = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
        sharedPass(*shadow, set.colorByAlphaShader, shade, sizeof shade, *image);
        if (b > 0) {
            // The blur adds the same margin on every side, so the shadow's middle stays put and
            // the position alone carries the offset.
            shadow = bokashi.blur(std::move(shadow), b, 0.0f, kBlurGrowing);
        }
        float* position = context.view.position;
        // The position belongs to the context and also applies to the picture returned below, so
        // the shift must be undone on both ways out, including when the output throws.
        position[0] += static_cast<float>(dx);
        position[1] += static_cast<float>(dy);
        try {
            context.outputVideo(*context.view.target, std::move(shadow));
        } catch (...) {
            position[0] -= static_cast<float>(dx);
            position[1] -= static_cast<float>(dy);
            throw;
        }
        position[0] -= static_cast<float>(dx);
        position[1] -= static_cast<float>(dy);
        return std::move(image);
    }
    // Checked here and not at the top, because the separate path above does not need this class's
    // shader.
    requireFilterResource(common.get(), "Effect::DropShadowFilter::filterVideo");
    // The colour is the same over the whole silhouette: its alpha alone is blurred, and coloured
    // as the picture is drawn over it, in one pass.
    const std::unique_ptr<Media::ResourceBuffer> alpha = bokashi.blurAlpha(*image, b);
    // With X = -40, Y = 24, a spread of 10 and a picture of 200 x 100, the blurred alpha is 220 x
    // 120 and the result 260 x 144. The shadow starts at {0, 24} and the picture at {50, 10}; the
    // silhouette inside the shadow's margin begins at {10, 34}, which is the picture's place moved
    // by exactly {-40, 24}.
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(std::abs(dx)) + alpha->width,
                                                       static_cast<std::uint32_t>(std::abs(dy)) + alpha->height);
    {
        Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
        common->constantData = {{shade[0], shade[1], shade[2], shade[3]},
                                {std::max(dx, 0), std::max(dy, 0)},
                                {b + std::max(-dx, 0), b + std::max(-dy, 0)}};
        constantPass(*out, common->shadowOver, common->constant0, &common->constantData, *image, alpha.get());
    }
    // The picture keeps its place on screen although the image grew on one side.
    context.view.centre[0] -= static_cast<float>(dx) / 2.0f;
    // X = -40 puts the picture's middle 20 right of the result's middle, so the centre moves by
    // +20; Y = 24 moves it by -12. The blur's margin is even on both sides and cancels out.
    context.view.centre[1] -= static_cast<float>(dy) / 2.0f;
    // Frees the input before returning; the pass above was its last reader.
    image.reset();
    return out;
}

}  // namespace Effect
