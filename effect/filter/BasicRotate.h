#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "ローテーション": turns the image by quarter turns.
class BasicRotate final : public EffectBase {
public:
    BasicRotate();
    ~BasicRotate() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber quarterTurns{items, L"90度回転", 0.0, -4.0, 4.0, 1.0};
};

}  // namespace Effect
