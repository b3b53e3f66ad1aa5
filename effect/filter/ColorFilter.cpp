#include "effect/filter/ColorFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

ColorFilter::ColorFilter() : EffectBase(L"色調補正", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    filterObject = true;
}

ColorFilter::~ColorFilter() = default;

std::shared_ptr<EffectBase> ColorFilter::create()
{
    return std::make_shared<ColorFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ColorFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ColorFilter::filterVideo");
}

}  // namespace Effect
