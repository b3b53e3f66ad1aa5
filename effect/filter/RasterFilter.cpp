#include "effect/filter/RasterFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

RasterFilter::RasterFilter() : EffectBase(L"ラスター", EffectKind::Filter, EffectMedia::Video, L"変形")
{
    filterObject = true;
}

RasterFilter::~RasterFilter() = default;

std::shared_ptr<EffectBase> RasterFilter::create()
{
    return std::make_shared<RasterFilter>();
}

std::unique_ptr<Media::ResourceBuffer> RasterFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::RasterFilter::filterVideo");
}

}  // namespace Effect
