#pragma once

#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveXYAnchorEffect.h"

namespace Effect {

// "部分フィルタ": runs the filters after it over the frame, inside or outside a placed mask.
class PartEffect final : public MoveXYAnchorEffect {
public:
    PartEffect();
    ~PartEffect() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 1.0};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 1.0};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber angle{items, L"回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber size{items, L"サイズ", 100.0, 0.0, 4000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 0.0, 0.0, 1000.0, 1.0};
    EffectItemMaskSelect mask{items, L"マスクの種類", &fitScene};
    EffectItemCheck fitScene{items, L"シーンの長さを合わせる", false, true};
    EffectItemCheck invert{items, L"マスクの反転", false, true};
};

}  // namespace Effect
