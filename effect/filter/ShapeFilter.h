#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "シャープ": sharpens the image against a blurred copy.
class ShapeFilter final : public EffectBase {
public:
    ShapeFilter();
    ~ShapeFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber strength{items, L"強さ", 50.0, 0.0, 800.0, 0.1};
    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 100.0, 1.0};
};

}  // namespace Effect
