/*
 * Gives menu entries their default answers: no filter object, not hidden, defining no effect.
 */
#include "effect/EffectMenuDefine.h"

namespace Effect {

bool EffectMenuDefine::isFilterObject()
{
    return false;
}

bool EffectMenuDefine::isHiddenFromMenus()
{
    return false;
}

bool EffectMenuDefine::isDefineOf(const EffectBase&) const
{
    return false;
}

}  // namespace Effect
