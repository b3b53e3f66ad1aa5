#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "直前オブジェクト": the image of the object drawn just before.
class BeforeObjectLoad final : public EffectBase {
public:
    BeforeObjectLoad();
    ~BeforeObjectLoad() override;

    std::shared_ptr<EffectBase> create() override;
};

}  // namespace Effect
