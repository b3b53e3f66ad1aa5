#include "effect/object/GroupAudioControl.h"

#include "effect/NotBuilt.h"

namespace Effect {

GroupAudioControl::GroupAudioControl()
    : EffectBase(L"グループ制御(音声)", EffectKind::Control, EffectMedia::Audio, L"オブジェクト制御")
{
}

GroupAudioControl::~GroupAudioControl() = default;

void GroupAudioControl::controlAudio(Render::RenderAudioTargetObject&)
{
    notBuilt("Effect::GroupAudioControl::controlAudio");
}

EffectItemLayerRange& GroupAudioControl::getLayerRange()
{
    return layerRange;
}

std::shared_ptr<EffectBase> GroupAudioControl::create()
{
    return std::make_shared<GroupAudioControl>();
}

}  // namespace Effect
