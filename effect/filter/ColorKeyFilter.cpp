#include "effect/filter/ColorKeyFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

ColorKeyFilter::ColorKeyFilter() : EffectBase(L"カラーキー", EffectKind::Filter, EffectMedia::Video, L"抽出") {}

ColorKeyFilter::~ColorKeyFilter() = default;

std::shared_ptr<EffectBase> ColorKeyFilter::create()
{
    return std::make_shared<ColorKeyFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ColorKeyFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                   std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ColorKeyFilter::filterVideo");
}

}  // namespace Effect
