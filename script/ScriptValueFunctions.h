#pragma once

#include "script/LuaModule.h"

// obj.getvalue: values of the script's tracks, of its object's placement and
// effects (also at other times) and of objects on other layers. obj.filter
// only refuses.
namespace Script::ValueFunctions {

int getValue(Lua::lua_State* state);
int filter(Lua::lua_State* state);

}  // namespace Script::ValueFunctions
