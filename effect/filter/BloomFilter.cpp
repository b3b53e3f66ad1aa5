#include "effect/filter/BloomFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

BloomFilter::BloomFilter() : EffectBase(L"発光", EffectKind::Filter, EffectMedia::Video, L"光効果")
{
    filterObject = true;
}

BloomFilter::~BloomFilter() = default;

std::shared_ptr<EffectBase> BloomFilter::create()
{
    return std::make_shared<BloomFilter>();
}

std::unique_ptr<Media::ResourceBuffer> BloomFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BloomFilter::filterVideo");
}

}  // namespace Effect
