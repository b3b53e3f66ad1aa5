#pragma once

#include "effect/EffectBase.h"
#include "effect/item/EffectItemNumber.h"

namespace Effect {

// "モノラル化": mixes the two channels into one.
class AudioMonoFilter final : public EffectBase {
public:
    AudioMonoFilter();
    ~AudioMonoFilter() override;

    std::shared_ptr<EffectBase> create() override;

    EffectItemNumber ratio{items, L"比率", 0.0, -100.0, 100.0, 0.01};
};

}  // namespace Effect
