/*
 * Keeps one set of draw hooks, created on first use and shared by reference.
 */
#include "script/ScriptDrawHooks.h"

namespace Plugin {

ScriptDrawHooks& scriptDrawHooks()
{
    static ScriptDrawHooks hooks;
    return hooks;
}

}  // namespace Plugin
