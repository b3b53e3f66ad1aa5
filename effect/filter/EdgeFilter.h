#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "エッジ抽出": keeps only the colour, luminance or alpha edges.
class EdgeFilter final : public EffectBase {
public:
    EdgeFilter();
    ~EdgeFilter() override;

    std::shared_ptr<EffectBase> create() override;
    // The two edge checks notify the effect when a row writes them.
    bool onEffectEvent(EffectEvent& event) override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 1000.0, 0.1};
    EffectItemNumber threshold{items, L"しきい値", 0.0, -100.0, 100.0, 0.01};
    EffectItemColor color{items, L"色", 255, 255, 255, false, EffectItemType::Color};
    EffectItemCheck luminanceEdge{items, L"輝度エッジを抽出", true, true};
    EffectItemCheck alphaEdge{items, L"透明度エッジを抽出", false, true};
};

}  // namespace Effect
