#include "effect/filter/BokashiFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BokashiFilter::BokashiFilter() : EffectBase(L"ぼかし", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    filterObject = true;
}

BokashiFilter::~BokashiFilter() = default;

std::shared_ptr<EffectBase> BokashiFilter::create()
{
    return std::make_shared<BokashiFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                  std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BokashiFilter::filterVideo");
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::blur(std::unique_ptr<Media::ResourceBuffer>&&, std::int32_t,
                                                           float, std::int32_t)
{
    notBuilt("Effect::BokashiFilter::blur");
}

std::unique_ptr<Media::ResourceBuffer> BokashiFilter::boxBlur(std::unique_ptr<Media::ResourceBuffer>&&, std::int32_t,
                                                              std::int32_t)
{
    notBuilt("Effect::BokashiFilter::boxBlur");
}

}  // namespace Effect
