#include "effect/filter/MotionBlurFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

MotionBlurFilter::MotionBlurFilter()
    : EffectBase(L"モーションブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    filterObject = true;
}

MotionBlurFilter::~MotionBlurFilter() = default;

std::shared_ptr<EffectBase> MotionBlurFilter::create()
{
    return std::make_shared<MotionBlurFilter>();
}

void MotionBlurFilter::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::MotionBlurFilter::preInputVideo");
}

std::unique_ptr<Media::ResourceBuffer> MotionBlurFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                     std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::MotionBlurFilter::filterVideo");
}

}  // namespace Effect
