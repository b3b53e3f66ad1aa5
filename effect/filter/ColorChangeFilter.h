#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "特定色域変換": turns one range of hues into another colour.
class ColorChangeFilter final : public EffectBase {
public:
    ColorChangeFilter();
    ~ColorChangeFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber hueRange{items, L"色相範囲", 16.0, 0.0, 256.0, 1.0};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96.0, 0.0, 256.0, 1.0};
    EffectItemNumber border{items, L"境界補正", 1.0, 0.0, 8.0, 1.0};
    EffectItemColor beforeColor{items, L"変換前の色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemColor afterColor{items, L"変換後の色", 255, 255, 255, false, EffectItemType::ColorOptional};
    EffectItemCheck colorCorrect{items, L"色彩補正", false, true};
};

}  // namespace Effect
