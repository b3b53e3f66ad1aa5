#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "発光": makes the bright parts shine outwards.
class BloomFilter final : public EffectBase {
public:
    BloomFilter();
    ~BloomFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber strength{items, L"強さ", 100.0, 0.0, 500.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 250.0, 10.0, 1000.0, 1.0};
    EffectItemNumber threshold{items, L"しきい値", 80.0, 0.0, 200.0, 0.1};
    EffectItemNumber spreadSpeed{items, L"拡散速度", 0.0, 0.0, 60.0, 1.0};
    EffectItemColor lightColor{items, L"光色", 0, 0, 0, true, EffectItemType::ColorOptional};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
