#include "effect/filter/BasicAlpha.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicAlpha::BasicAlpha() : EffectBase(L"透明度", EffectKind::Filter, EffectMedia::Video, L"基本効果") {}

BasicAlpha::~BasicAlpha() = default;

std::shared_ptr<EffectBase> BasicAlpha::create()
{
    return std::make_shared<BasicAlpha>();
}

std::unique_ptr<Media::ResourceBuffer> BasicAlpha::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicAlpha::filterVideo");
}

}  // namespace Effect
