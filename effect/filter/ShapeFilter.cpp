#include "effect/filter/ShapeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

ShapeFilter::ShapeFilter() : EffectBase(L"シャープ", EffectKind::Filter, EffectMedia::Video, L"加工")
{
    filterObject = true;
}

ShapeFilter::~ShapeFilter() = default;

std::shared_ptr<EffectBase> ShapeFilter::create()
{
    return std::make_shared<ShapeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ShapeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ShapeFilter::filterVideo");
}

}  // namespace Effect
