#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "ライト": lights the opaque part of the image from its edges.
class LightFilter final : public EffectBase {
public:
    LightFilter();
    ~LightFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 300.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 25.0, 0.0, 500.0, 1.0};
    EffectItemNumber ratio{items, L"比率", 0.0, -100.0, 100.0, 0.1};
    EffectItemCheck backlight{items, L"逆光", false, true};
    EffectItemColor color{items, L"色", 255, 255, 255, false, EffectItemType::Color};
};

}  // namespace Effect
