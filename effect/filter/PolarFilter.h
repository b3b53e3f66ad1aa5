#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "極座標変換": bends the image around a centre.
class PolarFilter final : public EffectBase {
public:
    PolarFilter();
    ~PolarFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber centerWidth{items, L"中心幅", 0.0, 0.0, 2000.0, 1.0};
    EffectItemNumber scale{items, L"拡大率", 100.0, 100.0, 800.0, 0.01};
    EffectItemNumber rotation{items, L"回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber swirl{items, L"渦巻", 0.0, -8.0, 8.0, 0.001};
};

}  // namespace Effect
