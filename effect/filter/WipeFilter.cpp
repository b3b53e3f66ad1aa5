#include "effect/filter/WipeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

WipeFilter::WipeFilter() : EffectBase(L"ワイプ", EffectKind::Filter, EffectMedia::Video, L"切り替え効果") {}

WipeFilter::~WipeFilter() = default;

std::shared_ptr<EffectBase> WipeFilter::create()
{
    return std::make_shared<WipeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> WipeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::WipeFilter::filterVideo");
}

}  // namespace Effect
