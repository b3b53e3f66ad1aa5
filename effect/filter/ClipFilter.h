#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "クリッピング": cuts the four edges off the image; each edge has a handle.
class ClipFilter final : public EffectBase {
public:
    ClipFilter();
    ~ClipFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber top{items, L"上", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber bottom{items, L"下", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber left{items, L"左", 0.0, 0.0, 4000.0, 1.0};
    EffectItemNumber right{items, L"右", 0.0, 0.0, 4000.0, 1.0};
    EffectItemCheck moveCenter{items, L"中心の位置を変更", false, true};
};

}  // namespace Effect
