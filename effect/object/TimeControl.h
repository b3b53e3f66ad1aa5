#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemLayerRange.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "時間制御(オブジェクト)": changes the time at which the layers of its range are evaluated.
class TimeControl final : public EffectBase {
public:
    TimeControl();
    ~TimeControl() override;

    void preInputVideo(Render::RenderVideoTargetObject& context) override;
    void preInputAudio(Render::RenderAudioTargetObject& context) override;
    EffectItemLayerRange& getLayerRange() override;
    // "位置" runs from 0 to 100 by "直線移動(時間制御)", so a new control plays the layers unchanged.
    void onRegister(EffectDefine& define) override;
    std::shared_ptr<EffectBase> create() override;

    // The time the layers of the range see at the context's frame: "位置" read at the
    // frame held by step, repeat times as fast and wrapped around the object's length.
    double timeAt(const Render::RenderVideoTargetObject& context, std::int32_t repeatCount,
                  std::int32_t step) const;

    EffectItemNumber position{items, L"位置", 0.0, 0.0, 100.0, 0.001};
    EffectItemInteger repeat{items, L"繰り返し", 1, 1, 100, true};
    EffectItemInteger frameStep{items, L"コマ落ち", 1, 1, 100, true};
    EffectItemLayerRange layerRange{items, L"対象レイヤー数", 0, 0, 1000, true};
};

}  // namespace Effect
