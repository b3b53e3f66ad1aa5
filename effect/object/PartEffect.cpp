#include "effect/object/PartEffect.h"

#include "effect/NotBuilt.h"

namespace Effect {

PartEffect::PartEffect() : MoveXYAnchorEffect(L"部分フィルタ", EffectKind::Control, EffectMedia::Video, L"画面効果")
{
    sceneChange = true;
}

PartEffect::~PartEffect() = default;

void PartEffect::preInputVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::PartEffect::preInputVideo");
}

Render::RenderVideoTargetObjectView PartEffect::getOutputView(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::PartEffect::getOutputView");
}

void PartEffect::controlVideo(Render::RenderVideoTargetObject&)
{
    notBuilt("Effect::PartEffect::controlVideo");
}

bool PartEffect::acceptsFileExtension(EffectEvent&, const std::vector<std::wstring>&)
{
    notBuilt("Effect::PartEffect::acceptsFileExtension");
}

void PartEffect::createAnchors(Render::RenderVideoTargetObject&, std::int32_t, std::int32_t)
{
    notBuilt("Effect::PartEffect::createAnchors");
}

std::shared_ptr<EffectBase> PartEffect::create()
{
    return std::make_shared<PartEffect>();
}

}  // namespace Effect
