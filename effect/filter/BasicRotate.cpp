#include "effect/filter/BasicRotate.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicRotate::BasicRotate() : EffectBase(L"ローテーション", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    filterObject = true;
}

BasicRotate::~BasicRotate() = default;

std::shared_ptr<EffectBase> BasicRotate::create()
{
    return std::make_shared<BasicRotate>();
}

std::unique_ptr<Media::ResourceBuffer> BasicRotate::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicRotate::filterVideo");
}

}  // namespace Effect
