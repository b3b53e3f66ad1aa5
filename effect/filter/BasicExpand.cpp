#include "effect/filter/BasicExpand.h"

#include "effect/NotBuilt.h"

namespace Effect {

BasicExpand::BasicExpand() : EffectBase(L"領域拡張", EffectKind::Filter, EffectMedia::Video, L"基本効果") {}

BasicExpand::~BasicExpand() = default;

std::shared_ptr<EffectBase> BasicExpand::create()
{
    return std::make_shared<BasicExpand>();
}

std::unique_ptr<Media::ResourceBuffer> BasicExpand::filterVideo(Render::RenderVideoTargetObject&,
                                                                std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::BasicExpand::filterVideo");
}

}  // namespace Effect
