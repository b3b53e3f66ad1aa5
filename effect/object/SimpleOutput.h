#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemGroupLabel.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/object/OutputShaderEffect.h"

namespace Effect {

// "基本出力": draws at whole-pixel positions, without rotation, depth or handles.
class SimpleOutput final : public EffectBase, public OutputShaderEffect {
public:
    SimpleOutput();
    ~SimpleOutput() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemGroupLabel drawLabel{items, L"描画"};
    EffectItemNumber x{items, L"X", 0.0, -10000.0, 10000.0, 1.0};
    EffectItemNumber y{items, L"Y", 0.0, -10000.0, 10000.0, 1.0};
    EffectItemNumberGroup position{items, L"Group", {&x, &y}};
    EffectItemNumber zoom{items, L"拡大率", 100.0, 0.0, 10000.0, 0.001};
    EffectItemNumber alpha{items, L"透明度", 0.0, 0.0, 100.0, 0.01};
    EffectItemSelect blend{items, L"合成モード", 0, getBlendList()};
};

}  // namespace Effect
