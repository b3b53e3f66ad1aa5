#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "色調補正": brightness, contrast, hue, luminance and saturation in YUV.
class ColorFilter final : public EffectBase {
public:
    ColorFilter();
    ~ColorFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber brightness{items, L"明るさ", 100.0, 0.0, 200.0, 0.01};
    EffectItemNumber contrast{items, L"コントラスト", 100.0, 0.0, 200.0, 0.01};
    EffectItemNumber hue{items, L"色相", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber luminance{items, L"輝度", 100.0, 0.0, 200.0, 0.01};
    EffectItemNumber saturation{items, L"彩度", 100.0, 0.0, 200.0, 0.01};
    EffectItemCheck saturate{items, L"飽和する", true, true};
};

}  // namespace Effect
