#include "effect/filter/BasicAngle.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicAngle::BasicAngle() : EffectBase(L"回転", EffectKind::Filter, EffectMedia::Video, L"基本効果") {}

BasicAngle::~BasicAngle() = default;

std::shared_ptr<EffectBase> BasicAngle::create()
{
    return std::make_shared<BasicAngle>();
}

std::unique_ptr<Media::ResourceBuffer> BasicAngle::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicAngle::filterVideo");
}

}  // namespace Effect
