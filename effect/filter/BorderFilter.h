#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemMediaFile.h"
#include "effect/item/EffectItemNumber.h"

#include <string>
#include <vector>

namespace Effect {

// "縁取り": draws an outline in a colour or a pattern around the image.
class BorderFilter final : public EffectBase {
public:
    BorderFilter();
    ~BorderFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber size{items, L"サイズ", 5.0, 0.0, 500.0, 1.0};
    EffectItemNumber blur{items, L"ぼかし", 5.0, 0.0, 100.0, 1.0};
    EffectItemColor color{items, L"縁色", 255, 255, 255, false, EffectItemType::Color};
    EffectItemMediaFile pattern{items, L"パターン画像"};
};

}  // namespace Effect
