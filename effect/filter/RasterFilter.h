#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "ラスター": shifts rows or columns in a wave.
class RasterFilter final : public EffectBase {
public:
    RasterFilter();
    ~RasterFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber width{items, L"横幅", 100.0, 0.0, 2000.0, 1.0};
    EffectItemNumber height{items, L"高さ", 100.0, 0.0, 2000.0, 1.0};
    EffectItemNumber cycle{items, L"周期", 1.0, -40.0, 40.0, 0.01};
    EffectItemCheck vertical{items, L"縦ラスター", false, true};
    EffectItemCheck randomAmplitude{items, L"ランダム振幅", false, true};
};

}  // namespace Effect
