/*
 * Holds the one ScriptHooks table, created empty on first use.
 */
#include "script/ScriptHooks.h"

namespace Script {

ScriptHooks& scriptHooks()
{
    static ScriptHooks hooks;
    return hooks;
}

}  // namespace Script
