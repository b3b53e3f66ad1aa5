#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "境界ぼかし": softens the edges of the image.
class BorderBlurFilter final : public EffectBase {
public:
    BorderBlurFilter();
    ~BorderBlurFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 1000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemCheck blurAlpha{items, L"透明度の境界をぼかす", false, true};
};

}  // namespace Effect
