#include "effect/filter/BokehFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BokehFilter::BokehFilter() : EffectBase(L"レンズブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    filterObject = true;
}

BokehFilter::~BokehFilter() = default;

std::shared_ptr<EffectBase> BokehFilter::create()
{
    return std::make_shared<BokehFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BokehFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BokehFilter::filterVideo");
}

}  // namespace Effect
