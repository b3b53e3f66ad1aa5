#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"
#include "render/RenderAudioTargetObject.h"

namespace Effect {

// "グループ制御(音声)": sets the volume and balance of the sound of the layers below it.
class GroupAudioControl final : public EffectBase, public Render::AudioGroupGain {
public:
    GroupAudioControl();
    ~GroupAudioControl() override;

    // The gains of this frame, times those of the enclosing audio group.
    void controlAudio(Render::RenderAudioTargetObject& context) override;
    EffectItemLayerRange& getLayerRange() override;
    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber volume{items, L"音量", 100.0, 0.0, 1000.0, 0.01};
    EffectItemNumber balance{items, L"左右", 0.0, -100.0, 100.0, 0.01};
    // 0 means every following layer.
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};
};

}  // namespace Effect
