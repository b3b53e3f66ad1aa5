#include "effect/filter/ImageLoop.h"

#include "effect/NotBuilt.h"

namespace Effect {

ImageLoop::ImageLoop() : EffectBase(L"画像ループ", EffectKind::Filter, EffectMedia::Video, L"配置") {}

ImageLoop::~ImageLoop() = default;

std::shared_ptr<EffectBase> ImageLoop::create()
{
    return std::make_shared<ImageLoop>();
}

std::unique_ptr<Media::ResourceBuffer> ImageLoop::filterVideo(Render::RenderVideoTargetObject&,
                                                              std::unique_ptr<Media::ResourceBuffer>&&)
{
    notBuilt("Effect::ImageLoop::filterVideo");
}

}  // namespace Effect
