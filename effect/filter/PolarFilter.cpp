#include "effect/filter/PolarFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

PolarFilter::PolarFilter() : EffectBase(L"極座標変換", EffectKind::Filter, EffectMedia::Video, L"変形") {}

PolarFilter::~PolarFilter() = default;

std::shared_ptr<EffectBase> PolarFilter::create()
{
    return std::make_shared<PolarFilter>();
}

std::unique_ptr<Media::ResourceBuffer> PolarFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::PolarFilter::filterVideo");
}

}  // namespace Effect
