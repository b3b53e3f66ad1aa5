#include "effect/filter/BasicInvert.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicInvert::BasicInvert() : EffectBase(L"反転", EffectKind::Filter, EffectMedia::Video, L"基本効果")
{
    filterObject = true;
}

BasicInvert::~BasicInvert() = default;

std::shared_ptr<EffectBase> BasicInvert::create()
{
    return std::make_shared<BasicInvert>();
}

std::unique_ptr<Media::ResourceBuffer> BasicInvert::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicInvert::filterVideo");
}

}  // namespace Effect
