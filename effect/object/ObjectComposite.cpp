#include "effect/object/ObjectComposite.h"

#include "effect/NotBuilt.h"

namespace Effect {

ObjectComposite::ObjectComposite()
    : EffectBase(L"画像合成(オブジェクト)", EffectKind::Input, EffectMedia::Video, L"オブジェクト制御")
{
}

ObjectComposite::~ObjectComposite() = default;

std::unique_ptr<Media::ResourceBuffer> ObjectComposite::inputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::ObjectComposite::inputVideo");
}

EffectItemLayerRange& ObjectComposite::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> ObjectComposite::create()
{
    return std::make_shared<ObjectComposite>();
}

}  // namespace Effect
