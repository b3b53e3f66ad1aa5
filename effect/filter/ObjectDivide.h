#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "オブジェクト分割": draws the image as separate pieces.
class ObjectDivide final : public EffectBase {
public:
    ObjectDivide();
    ~ObjectDivide() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber columns{items, L"横分割数", 10.0, 1.0, 100.0, 1.0};
    EffectItemNumber rows{items, L"縦分割数", 10.0, 1.0, 100.0, 1.0};
};

}  // namespace Effect
