#include "effect/filter/ClipFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

ClipFilter::ClipFilter() : EffectBase(L"クリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    filterObject = true;
}

ClipFilter::~ClipFilter() = default;

std::shared_ptr<EffectBase> ClipFilter::create()
{
    return std::make_shared<ClipFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ClipFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ClipFilter::filterVideo");
}

void ClipFilter::anchorPass(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    notBuilt("Effect::ClipFilter::anchorPass");
}

bool ClipFilter::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::ClipFilter::anchorEvent");
}

}  // namespace Effect
