#include "effect/filter/MosaicFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

MosaicFilter::MosaicFilter() : EffectBase(L"モザイク", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    filterObject = true;
}

MosaicFilter::~MosaicFilter() = default;

std::shared_ptr<EffectBase> MosaicFilter::create()
{
    return std::make_shared<MosaicFilter>();
}

std::unique_ptr<Media::ResourceBuffer> MosaicFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::MosaicFilter::filterVideo");
}

}  // namespace Effect
