#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "モザイク": enlarges blocks of the image.
class MosaicFilter final : public EffectBase {
public:
    MosaicFilter();
    ~MosaicFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber size{items, L"サイズ", 12.0, 1.0, 2000.0, 1.0};
    EffectItemCheck tile{items, L"タイル風", false, true};
};

}  // namespace Effect
