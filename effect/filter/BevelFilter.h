#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "凸エッジ": makes the edges of the image look raised.
class BevelFilter final : public EffectBase {
public:
    BevelFilter();
    ~BevelFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber width{items, L"幅", 4.0, 0.0, 100.0, 1.0};
    EffectItemNumber height{items, L"高さ", 1.0, 0.0, 3.0, 0.01};
    EffectItemNumber angle{items, L"角度", 45.0, -3600.0, 3600.0, 0.01};
};

}  // namespace Effect
