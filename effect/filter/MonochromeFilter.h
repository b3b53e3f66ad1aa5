#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "単色化": tints the image with one colour.
class MonochromeFilter final : public EffectBase {
public:
    MonochromeFilter();
    ~MonochromeFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 100.0, 0.1};
    EffectItemColor color{items, L"色", 255, 255, 255, false, EffectItemType::Color};
    EffectItemCheck keepLuminance{items, L"輝度を保持する", true, true};
};

}  // namespace Effect
