#include "effect/filter/FadeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

FadeFilter::FadeFilter() : EffectBase(L"フェード", EffectKind::Filter, EffectMedia::Video, L"切り替え効果") {}

FadeFilter::~FadeFilter() = default;

std::shared_ptr<EffectBase> FadeFilter::create()
{
    return std::make_shared<FadeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> FadeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::FadeFilter::filterVideo");
}

}  // namespace Effect
