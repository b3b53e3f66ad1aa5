#include "effect/filter/LightFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

LightFilter::LightFilter() : EffectBase(L"ライト", EffectKind::Filter, EffectMedia::Video, L"光効果") {}

LightFilter::~LightFilter() = default;

std::shared_ptr<EffectBase> LightFilter::create()
{
    return std::make_shared<LightFilter>();
}

std::unique_ptr<Media::ResourceBuffer> LightFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::LightFilter::filterVideo");
}

}  // namespace Effect
