#include "effect/filter/DiffusionFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

DiffusionFilter::DiffusionFilter() : EffectBase(L"拡散光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    filterObject = true;
}

DiffusionFilter::~DiffusionFilter() = default;

std::shared_ptr<EffectBase> DiffusionFilter::create()
{
    return std::make_shared<DiffusionFilter>();
}

std::unique_ptr<Media::ResourceBuffer> DiffusionFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                    std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::DiffusionFilter::filterVideo");
}

}  // namespace Effect
