#include "effect/filter/DropShadowFilter.h"

#include <cstdlib>

#include "effect/DefaultEffect.h"
#include "effect/OperationTable.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::DropShadowFilter", kRows};

// Premultiplied over.
constexpr std::size_t kBlendOver = 0;
// Of the shared blur: the image grows by the blur.
constexpr std::int32_t kBlurGrowing = 0;

}  // namespace

DropShadowFilter::DropShadowFilter() : EffectBase(L"ドロップシャドウ", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
    declareOperations(kOperations);
}

DropShadowFilter::~DropShadowFilter() = default;

std::shared_ptr<EffectBase> DropShadowFilter::create()
{
    return std::make_shared<DropShadowFilter>();
}

std::unique_ptr<Media::ResourceBuffer> DropShadowFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                     std::unique_ptr<Media::ResourceBuffer>&& image)
{
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    Resource::ShaderSet& set = *resources.set;
    const Media::ColorF c = color.getColor(&context);
    const auto k = static_cast<float>(density.getValue(context) * 0.01);
    const float shade[4] = {c.r * k, c.g * k, c.b * k, c.a * k};
    auto shadow = std::make_unique<Media::ResourceBuffer>(image->width, image->height);
    sharedPass(*shadow, set.colorByAlphaShader, shade, sizeof shade, *image);
    const std::int32_t b = EffectItemNumber::roundToUnit(spread.getValue(context));
    if (b > 0) {
        shadow = getRegisteredDefault<BokashiFilter>(L"ぼかし").blur(std::move(shadow), b, 0.0f, kBlurGrowing);
    }
    const std::int32_t dx = EffectItemNumber::roundToUnit(x.getValue(context));
    const std::int32_t dy = EffectItemNumber::roundToUnit(y.getValue(context));
    if (separateObject.value) {
        if (context.view.target == nullptr) {
            // A render without a frame has nowhere to put the shadow.
            return std::move(image);
        }
        float* position = context.view.position;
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
    auto out = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(std::abs(dx)) + shadow->width,
                                                       static_cast<std::uint32_t>(std::abs(dy)) + shadow->height);
    std::int32_t offset[2] = {dx < 0 ? 0 : -dx, dy < 0 ? 0 : -dy};
    sharedPass(*out, set.copyOffsetShader, offset, sizeof offset, *shadow);
    shadow.reset();
    offset[0] += dx - b;
    offset[1] += dy - b;
    sharedPass(*out, set.copyOffsetShader, offset, sizeof offset, *image, nullptr,
               resources.blendStates.state(kBlendOver));
    // The picture keeps its place on screen although the image grew on one side.
    context.view.centre[0] -= static_cast<float>(dx) / 2.0f;
    context.view.centre[1] -= static_cast<float>(dy) / 2.0f;
    image.reset();
    return out;
}

}  // namespace Effect
