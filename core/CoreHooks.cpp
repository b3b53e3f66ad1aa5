/*
 * Keeps the one shared hook table, built with empty entries on first use.
 */
#include "core/CoreHooks.h"

namespace System {

CoreHooks& coreHooks()
{
    static CoreHooks hooks;
    return hooks;
}

}  // namespace System
