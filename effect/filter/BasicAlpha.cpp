/*
 * Lowers the alpha in the render context's view and leaves the pixels alone, so the image is
 * returned as it came.
 */
#include "effect/filter/BasicAlpha.h"

#include "effect/OperationTable.h"
#include "media/ResourceBuffer.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::BasicAlpha", kRows};

}  // namespace

BasicAlpha::BasicAlpha() : EffectBase(L"透明度", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    declareOperations(kOperations);
}

BasicAlpha::~BasicAlpha() = default;

std::shared_ptr<EffectBase> BasicAlpha::create()
{
    return std::make_shared<BasicAlpha>();
}

std::unique_ptr<Media::ResourceBuffer> BasicAlpha::filterVideo(Render::RenderVideoTargetObject& context,
                                                               std::unique_ptr<Media::ResourceBuffer>&& image)
{
    // The percentage scales the alpha already there, so repeated filters multiply: 50 applied
    // twice takes 1 to 0.5 and then 0.25. At 0 nothing changes, and at 100 the alpha becomes 0.
    context.view.alpha = static_cast<float>(context.view.alpha * (1.0 - alpha.getValue(context) * 0.01));
    return std::move(image);
}

}  // namespace Effect
