#include "effect/filter/BasicScale.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicScale::BasicScale() : EffectBase(L"拡大率", EffectKind::Filter, EffectMedia::Video, L"基本効果") {}

BasicScale::~BasicScale() = default;

std::shared_ptr<EffectBase> BasicScale::create()
{
    return std::make_shared<BasicScale>();
}

std::unique_ptr<Media::ResourceBuffer> BasicScale::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicScale::filterVideo");
}

}  // namespace Effect
