/*
 * Holds the program's single hook table, built empty on first use.
 */
#include "effect/EffectHooks.h"

namespace Effect {

EffectHooks& effectHooks()
{
    static EffectHooks hooks;
    return hooks;
}

}  // namespace Effect
