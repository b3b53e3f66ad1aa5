#include "effect/filter/RippleFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

RippleFilter::RippleFilter() : MoveXYAnchorEffect(L"波紋", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    filterObject = true;
}

RippleFilter::~RippleFilter() = default;

std::shared_ptr<EffectBase> RippleFilter::create()
{
    return std::make_shared<RippleFilter>();
}

std::unique_ptr<Media::ResourceBuffer> RippleFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::RippleFilter::filterVideo");
}

bool RippleFilter::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::RippleFilter::anchorEvent");
}

}  // namespace Effect
