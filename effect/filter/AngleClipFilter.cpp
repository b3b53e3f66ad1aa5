#include "effect/filter/AngleClipFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

AngleClipFilter::AngleClipFilter()
    : MoveXYAnchorEffect(L"扇クリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    filterObject = true;
}

AngleClipFilter::~AngleClipFilter() = default;

std::shared_ptr<EffectBase> AngleClipFilter::create()
{
    return std::make_shared<AngleClipFilter>();
}

std::unique_ptr<Media::ResourceBuffer> AngleClipFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                    std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::AngleClipFilter::filterVideo");
}

bool AngleClipFilter::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::AngleClipFilter::anchorEvent");
}

void AngleClipFilter::clipAngle(Media::ResourceBuffer&, float, float, float, float, std::int32_t, bool)
{
    notBuilt("Effect::AngleClipFilter::clipAngle");
}

}  // namespace Effect
