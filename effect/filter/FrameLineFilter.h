#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemNumber.h"

#include <string>
#include <vector>

namespace Effect {

// "枠線": draws a rounded frame around the image.
class FrameLineFilter final : public EffectBase {
public:
    FrameLineFilter();
    ~FrameLineFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 1.0};
    EffectItemNumber y{items, L"Y", 0.0, -1000.0, 1000.0, 1.0};
    EffectItemNumber size{items, L"サイズ", 10.0, 0.0, 1000.0, 1.0};
    EffectItemNumber roundness{items, L"丸み", 0.0, 0.0, 1000.0, 1.0};
    EffectItemColor color{items, L"枠色", 255, 255, 255, false, EffectItemType::Color};
    EffectItemMediaFile pattern{items, L"パターン画像"};
};

}  // namespace Effect
