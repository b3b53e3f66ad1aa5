#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "音量調整": volume and left-right balance.
class AudioVolume final : public EffectBase {
public:
    AudioVolume();
    ~AudioVolume() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber volume{items, L"音量", 100.0, 0.0, 1000.0, 0.01};
    EffectItemNumber pan{items, L"左右", 0.0, -100.0, 100.0, 0.01};
};

}  // namespace Effect
