/*
 * Keeps one process-wide hook table, built on first use.
 */
#include "effect/EffectServiceHooks.h"

namespace Effect {

EffectServiceHooks& effectServiceHooks()
{
    static EffectServiceHooks hooks;
    return hooks;
}

}  // namespace Effect
