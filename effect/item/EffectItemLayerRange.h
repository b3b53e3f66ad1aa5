#pragma once

#include "effect/item/EffectItemInteger.h"

namespace Effect {

// Number of layers a control effect acts on (0 means all).
class EffectItemLayerRange : public EffectItemInteger {
public:
    EffectItemLayerRange(std::vector<EffectItem*>& owner, const std::wstring& name, std::int32_t value,
                         std::int32_t minimum, std::int32_t maximum, bool hasRow);
};

}  // namespace Effect
