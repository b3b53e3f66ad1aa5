#include "effect/filter/BorderBlurFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BorderBlurFilter::BorderBlurFilter() : EffectBase(L"境界ぼかし", EffectKind::Filter, EffectMedia::Video, L"ぼかし") {}

BorderBlurFilter::~BorderBlurFilter() = default;

std::shared_ptr<EffectBase> BorderBlurFilter::create()
{
    return std::make_shared<BorderBlurFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BorderBlurFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                     std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BorderBlurFilter::filterVideo");
}

}  // namespace Effect
