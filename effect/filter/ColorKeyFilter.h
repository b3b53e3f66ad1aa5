#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "カラーキー": makes colours near a key colour transparent.
class ColorKeyFilter final : public EffectBase {
public:
    ColorKeyFilter();
    ~ColorKeyFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber luminanceRange{items, L"輝度範囲", 400.0, 0.0, 4096.0, 1.0};
    EffectItemNumber chromaRange{items, L"色差範囲", 400.0, 0.0, 4096.0, 1.0};
    EffectItemNumber border{items, L"境界補正", 1.0, 0.0, 80.0, 1.0};
    EffectItemColor keyColor{items, L"基準色", 0, 0, 0, true, EffectItemType::ColorOptional};
};

}  // namespace Effect
