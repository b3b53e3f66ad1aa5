#pragma once

#include "script/LuaModule.h"

// string.find, string.match, string.gmatch and string.gsub with Lua 5.1's
// patterns, matched by the host so that every step of a match counts against
// the run's budget: the run time's own matcher can backtrack for hours without
// reaching the count hook.
namespace Script::Pattern {

// Puts the four functions into the state's "string" table, when it has one.
void install(const Plugin::LuaModule& lua, Lua::lua_State* state);

}  // namespace Script::Pattern
