#include "effect/filter/MonochromeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

MonochromeFilter::MonochromeFilter() : EffectBase(L"単色化", EffectKind::Filter, EffectMedia::Video, L"色調整")
{
    filterObject = true;
}

MonochromeFilter::~MonochromeFilter() = default;

std::shared_ptr<EffectBase> MonochromeFilter::create()
{
    return std::make_shared<MonochromeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> MonochromeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                     std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::MonochromeFilter::filterVideo");
}

}  // namespace Effect
