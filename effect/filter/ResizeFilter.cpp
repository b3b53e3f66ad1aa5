#include "effect/filter/ResizeFilter.h"

#include "effect/NotBuilt.h"

namespace Effect {

ResizeFilter::ResizeFilter() : EffectBase(L"リサイズ", EffectKind::Filter, EffectMedia::Video, L"変形") {}

ResizeFilter::~ResizeFilter() = default;

std::shared_ptr<EffectBase> ResizeFilter::create()
{
    return std::make_shared<ResizeFilter>();
}

std::unique_ptr<Media::ResourceBuffer> ResizeFilter::filterVideo(Render::RenderVideoTargetObject&,
                                                                 std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ResizeFilter::filterVideo");
}

}  // namespace Effect
