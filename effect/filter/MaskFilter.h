#pragma once

#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemMaskSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/object/MoveXYAnchorEffect.h"

#include <string>
#include <vector>

namespace Effect {

// "マスク": multiplies the image by a figure, image or scene placed with a handle.
class MaskFilter final : public MoveXYAnchorEffect {
public:
    MaskFilter();
    ~MaskFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber x{items, L"X", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumber y{items, L"Y", 0.0, -5000.0, 5000.0, 0.1};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber rotation{items, L"回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber size{items, L"サイズ", 100.0, 0.0, 4000.0, 1.0};
    EffectItemNumber aspect{items, L"縦横比", 0.0, -100.0, 100.0, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 0.0, 0.0, 1000.0, 1.0};
    // Kept as its text until the mask selection item exists, so project files round-trip.
    EffectItemMaskSelect mask{items, L"マスクの種類", &fitSceneLength};
    EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる", false, true};
    EffectItemCheck invert{items, L"マスクの反転", false, true};
    EffectItemCheck fitOriginalSize{items, L"元のサイズに合わせる", false, true};
};

}  // namespace Effect
