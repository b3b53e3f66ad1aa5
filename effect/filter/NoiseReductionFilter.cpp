#include "effect/filter/NoiseReductionFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

NoiseReductionFilter::NoiseReductionFilter()
    : EffectBase(L"ノイズ除去", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    filterObject = true;
}

NoiseReductionFilter::~NoiseReductionFilter() = default;

std::shared_ptr<EffectBase> NoiseReductionFilter::create()
{
    return std::make_shared<NoiseReductionFilter>();
}

std::unique_ptr<Media::ResourceBuffer> NoiseReductionFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                         std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::NoiseReductionFilter::filterVideo");
}

}  // namespace Effect
