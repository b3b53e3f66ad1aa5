#include "effect/filter/BlurFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BlurFilter::BlurFilter() : EffectBase(L"放射ブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    filterObject = true;
}

BlurFilter::~BlurFilter() = default;

std::shared_ptr<EffectBase> BlurFilter::create()
{
    return std::make_shared<BlurFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                               std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BlurFilter::filterVideo");
}

std::unique_ptr<Media::ResourceBuffer> BlurFilter::radialBlur(const Media::ResourceBuffer&, float&, float&, float,
                                                              float, float, bool)
{
    notBuilt("Effect::BlurFilter::radialBlur");
}

}  // namespace Effect
