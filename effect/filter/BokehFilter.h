#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "media/resource/FigureList.h"

namespace Effect {

// "レンズブラー": lens blur with a kernel of the figure list.
class BokehFilter final : public EffectBase {
public:
    BokehFilter();
    ~BokehFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber range{items, L"範囲", 5.0, 0.0, 1000.0, 1.0};
    EffectItemNumber lightStrength{items, L"光の強さ", 32.0, 0.0, 60.0, 0.1};
    EffectItemSelect shape{items, L"形状", 1, Resource::FigureList::getNameList()};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
