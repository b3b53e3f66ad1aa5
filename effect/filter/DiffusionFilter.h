#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "拡散光": a soft light spread over the image.
class DiffusionFilter final : public EffectBase {
public:
    DiffusionFilter();
    ~DiffusionFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber strength{items, L"強さ", 50.0, 0.0, 100.0, 0.1};
    EffectItemNumber spread{items, L"拡散", 12.0, 0.0, 500.0, 1.0};
    EffectItemCheck fixedSize{items, L"サイズ固定", false, true};
};

}  // namespace Effect
