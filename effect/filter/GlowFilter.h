#pragma once

#include "core/SelectList.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"

namespace Effect {

// "グロー": adds a glow or streaks around the bright parts.
class GlowFilter final : public EffectBase {
public:
    GlowFilter();
    ~GlowFilter() override;

    std::shared_ptr<EffectBase> create() override;

    static const System::SelectList& shapeList();

    EffectItemNumber strength{items, L"強さ", 40.0, 0.0, 500.0, 0.01};
    EffectItemNumber spread{items, L"拡散", 50.0, 0.0, 500.0, 1.0};
    EffectItemNumber angle{items, L"角度", 25.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber threshold{items, L"しきい値", 80.0, 0.0, 200.0, 0.1};
    EffectItemNumber ratio{items, L"比率", 100.0, 0.0, 100.0, 0.1};
    EffectItemNumber blur{items, L"ぼかし", 1.0, 0.0, 50.0, 1.0};
    EffectItemSelect shape{items, L"形状", 1, shapeList()};
    EffectItemColor lightColor{items, L"光色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemCheck lightOnly{items, L"光成分のみ", false, true};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
