#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "ノイズ除去": smooths noise below a threshold.
class NoiseReductionFilter final : public EffectBase {
public:
    NoiseReductionFilter();
    ~NoiseReductionFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 0.1};
    EffectItemNumber range{items, L"範囲", 2.0, 1.0, 8.0, 1.0};
    EffectItemNumber threshold{items, L"しきい値", 20.0, 0.0, 200.0, 1.0};
};

}  // namespace Effect
