#include "effect/filter/QuakeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

QuakeFilter::QuakeFilter() : EffectBase(L"振動", EffectKind::Filter, EffectMedia::Video, L"アニメーション効果") {}

QuakeFilter::~QuakeFilter() = default;

std::shared_ptr<EffectBase> QuakeFilter::create()
{
    return std::make_shared<QuakeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> QuakeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::QuakeFilter::filterVideo");
}

}  // namespace Effect
