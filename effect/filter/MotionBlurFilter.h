#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "モーションブラー": blends sub-frame renders of the moving object.
class MotionBlurFilter final : public EffectBase {
public:
    MotionBlurFilter();
    ~MotionBlurFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber interval{items, L"間隔", 1.0, 0.0, 100.0, 0.01};
    EffectItemNumber resolution{items, L"分解能", 10.0, 1.0, 100.0, 1.0};
    EffectItemCheck afterimage{items, L"残像", false, true};
};

}  // namespace Effect
