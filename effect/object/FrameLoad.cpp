#include "effect/object/FrameLoad.h"

#include "effect/NotBuilt.h"

namespace Effect {

FrameLoad::FrameLoad() : EffectBase(L"フレームバッファ", EffectKind::Input, EffectMedia::Video) {}

FrameLoad::~FrameLoad() = default;

std::unique_ptr<Media::ResourceBuffer> FrameLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::FrameLoad::inputVideo");
}

std::shared_ptr<EffectBase> FrameLoad::create()
{
    return std::make_shared<FrameLoad>();
}

}  // namespace Effect
