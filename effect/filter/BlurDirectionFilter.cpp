#include "effect/filter/BlurDirectionFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BlurDirectionFilter::BlurDirectionFilter()
    : EffectBase(L"方向ブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    filterObject = true;
}

BlurDirectionFilter::~BlurDirectionFilter() = default;

std::shared_ptr<EffectBase> BlurDirectionFilter::create()
{
    return std::make_shared<BlurDirectionFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BlurDirectionFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                        std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BlurDirectionFilter::filterVideo");
}

std::unique_ptr<Media::ResourceBuffer> BlurDirectionFilter::directionBlur(const Media::ResourceBuffer&, float, float,
                                                                          float, bool)
{
    notBuilt("Effect::BlurDirectionFilter::directionBlur");
}

}  // namespace Effect
