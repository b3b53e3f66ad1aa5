#pragma once

#include "script/LuaModule.h"

// table.sort, table.insert and (under Lua 5.1, where it is C) table.remove as the
// run's budget sees them. The run time's own run to their end without a look at the
// deadline or a close: a sort of millions of numbers, or inserts at the front of a
// table of millions, held a run for seconds past its deadline.
namespace Script::Table {

// Puts the functions into the state's "table" table, when it has one.
void install(const Plugin::LuaModule& lua, Lua::lua_State* state);

}  // namespace Script::Table
