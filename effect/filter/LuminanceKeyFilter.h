#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

// "ルミナンスキー": makes dark or bright parts transparent.
class LuminanceKeyFilter final : public EffectBase {
public:
    LuminanceKeyFilter();
    ~LuminanceKeyFilter() override;

    std::shared_ptr<EffectBase> create() override;

    static const System::SelectList& modeList();

    EffectItemNumber baseLuminance{items, L"基準輝度", 2048.0, -4096.0, 8192.0, 1.0};
    EffectItemNumber luminanceRange{items, L"輝度範囲", 512.0, 0.0, 4096.0, 1.0};
    EffectItemSelect mode{items, L"モード", 0, modeList()};
};

}  // namespace Effect
