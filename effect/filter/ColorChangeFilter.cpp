#include "effect/filter/ColorChangeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

ColorChangeFilter::ColorChangeFilter() : EffectBase(L"特定色域変換", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    filterObject = true;
}

ColorChangeFilter::~ColorChangeFilter() = default;

std::shared_ptr<EffectBase> ColorChangeFilter::create()
{
    return std::make_shared<ColorChangeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ColorChangeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                      std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ColorChangeFilter::filterVideo");
}

}  // namespace Effect
