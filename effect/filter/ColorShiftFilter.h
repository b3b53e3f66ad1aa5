#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

// "色ずれ": shifts two colour channels apart.
class ColorShiftFilter final : public EffectBase {
public:
    ColorShiftFilter();
    ~ColorShiftFilter() override;

    std::shared_ptr<EffectBase> create() override;

    static const System::SelectList& shiftKindList();

    EffectItemNumber shift{items, L"ずれ幅", 5.0, 0.0, 2000.0, 0.1};
    EffectItemNumber angle{items, L"角度", 90.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 1.0};
    EffectItemSelect shiftKind{items, L"色ずれの種類", 0, shiftKindList()};
};

}  // namespace Effect
