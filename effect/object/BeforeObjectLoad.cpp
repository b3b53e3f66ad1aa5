#include "effect/object/BeforeObjectLoad.h"

#include "effect/NotBuilt.h"

namespace Effect {

BeforeObjectLoad::BeforeObjectLoad() : EffectBase(L"直前オブジェクト", EffectKind::Input, EffectMedia::Video) {}

BeforeObjectLoad::~BeforeObjectLoad() = default;

std::unique_ptr<Media::ResourceBuffer> BeforeObjectLoad::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::BeforeObjectLoad::inputVideo");
}

std::shared_ptr<EffectBase> BeforeObjectLoad::create()
{
    return std::make_shared<BeforeObjectLoad>();
}

}  // namespace Effect
