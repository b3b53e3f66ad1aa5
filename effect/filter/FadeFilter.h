#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "フェード": fades the object in and out over its first and last seconds.
class FadeFilter final : public EffectBase {
public:
    FadeFilter();
    ~FadeFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber fadeIn{items, L"イン", 0.5, 0.0, 10.0, 0.01};
    EffectItemNumber fadeOut{items, L"アウト", 0.5, 0.0, 10.0, 0.01};
};

}  // namespace Effect
