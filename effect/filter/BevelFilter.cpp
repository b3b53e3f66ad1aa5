#include "effect/filter/BevelFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BevelFilter::BevelFilter() : EffectBase(L"凸エッジ", EffectKind::Filter, EffectMedia::Video, L"装飾") {}

BevelFilter::~BevelFilter() = default;

std::shared_ptr<EffectBase> BevelFilter::create()
{
    return std::make_shared<BevelFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BevelFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BevelFilter::filterVideo");
}

}  // namespace Effect
