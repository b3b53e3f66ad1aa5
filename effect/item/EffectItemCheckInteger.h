#pragma once

#include "effect/item/EffectItemCheck.h"

namespace Effect {

// Check of script effects; only its type code tells the script engine apart.
class EffectItemCheckInteger : public EffectItemCheck {
public:
    EffectItemCheckInteger(std::vector<EffectItem*>& owner, const std::wstring& name, bool value, bool hasRow);
};

}  // namespace Effect
