/*
 * Hands its own type code to the shared check constructor; all other behaviour comes from
 * EffectItemCheck.
 */
#include "effect/item/EffectItemCheckInteger.h"

namespace Effect {

EffectItemCheckInteger::EffectItemCheckInteger(std::vector<EffectItem*>& owner, const std::wstring& name, bool value,
                                               bool hasRow)
    : EffectItemCheck(owner, EffectItemType::CheckInteger, name, value, hasRow)
{
}

}  // namespace Effect
