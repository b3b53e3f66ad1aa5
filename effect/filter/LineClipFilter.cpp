#include "effect/filter/LineClipFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

LineClipFilter::LineClipFilter()
    : MoveXYAnchorEffect(L"斜めクリッピング", EffectKind::Filter, EffectMedia::Video, L"クリッピング")
{
    filterObject = true;
}

LineClipFilter::~LineClipFilter() = default;

std::shared_ptr<EffectBase> LineClipFilter::create()
{
    return std::make_shared<LineClipFilter>();
}

std::unique_ptr<Media::ResourceBuffer> LineClipFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                   std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::LineClipFilter::filterVideo");
}

bool LineClipFilter::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::LineClipFilter::anchorEvent");
}

void LineClipFilter::clipLine(Media::ResourceBuffer&, float, std::int32_t, float, float, std::int32_t)
{
    notBuilt("Effect::LineClipFilter::clipLine");
}

}  // namespace Effect
