#include "effect/filter/DropShadowFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

DropShadowFilter::DropShadowFilter() : EffectBase(L"ドロップシャドウ", EffectKind::Filter, EffectMedia::Video, L"装飾")
{
}

DropShadowFilter::~DropShadowFilter() = default;

std::shared_ptr<EffectBase> DropShadowFilter::create()
{
    return std::make_shared<DropShadowFilter>();
}

std::unique_ptr<Media::ResourceBuffer> DropShadowFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                     std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::DropShadowFilter::filterVideo");
}

}  // namespace Effect
