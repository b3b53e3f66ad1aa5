#include "effect/filter/BasicMove.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicMove::BasicMove() : AnchorEffectBase(L"座標", EffectKind::Filter, EffectMedia::Video, L"基本効果") {}

BasicMove::~BasicMove() = default;

std::shared_ptr<EffectBase> BasicMove::create()
{
    return std::make_shared<BasicMove>();
}

std::unique_ptr<Media::ResourceBuffer> BasicMove::filterVideo(Render::RenderVideoTargetObject&,
                                                              std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicMove::filterVideo");
}

void BasicMove::createAnchors(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    notBuilt("Effect::BasicMove::createAnchors");
}

bool BasicMove::anchorEvent(Anchor::AnchorItemParam&, std::int32_t)
{
    notBuilt("Effect::BasicMove::anchorEvent");
}

}  // namespace Effect
