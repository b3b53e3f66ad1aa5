#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemInteger.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

// "ノイズ": multiplies the image by moving noise.
class NoiseFilter final : public EffectBase {
public:
    NoiseFilter();
    ~NoiseFilter() override;

    std::shared_ptr<EffectBase> create() override;

    static const System::SelectList& compositeModeList();
    static const System::SelectList& noiseTypeList();

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 200.0, 0.1};
    EffectItemNumber speedX{items, L"速度X", 0.0, -800.0, 800.0, 0.1};
    EffectItemNumber speedY{items, L"速度Y", 0.0, -800.0, 800.0, 0.1};
    EffectItemNumber changeSpeed{items, L"変化速度", 0.0, 0.0, 800.0, 0.1};
    EffectItemNumber cycleX{items, L"周期X", 1.0, 0.0, 100.0, 0.01};
    EffectItemNumber cycleY{items, L"周期Y", 1.0, 0.0, 100.0, 0.01};
    EffectItemNumber threshold{items, L"しきい値", 0.0, 0.0, 100.0, 0.1};
    EffectItemInteger seed{items, L"シード", 0, 0, 100, true};
    EffectItemSelect compositeMode{items, L"合成モード", 0, compositeModeList()};
    EffectItemSelect noiseType{items, L"ノイズの種類", 0, noiseTypeList()};
};

}  // namespace Effect
