#include "effect/filter/ChromaKeyFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

ChromaKeyFilter::ChromaKeyFilter() : EffectBase(L"クロマキー", EffectKind::Filter, EffectMedia::Video, L"抽出") {}

ChromaKeyFilter::~ChromaKeyFilter() = default;

std::shared_ptr<EffectBase> ChromaKeyFilter::create()
{
    return std::make_shared<ChromaKeyFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ChromaKeyFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                    std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ChromaKeyFilter::filterVideo");
}

std::unique_ptr<Media::ResourceBuffer> ChromaKeyFilter::createKeyMap(const Media::ResourceBuffer&, const Media::ColorF&,
                                                                     float, float, std::int32_t, bool, bool)
{
    notBuilt("Effect::ChromaKeyFilter::createKeyMap");
}

}  // namespace Effect
