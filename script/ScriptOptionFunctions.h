#pragma once

#include "script/LuaModule.h"

// obj.setfont (also the global setfont) and obj.setoption: how the script's
// object and texts are drawn, without touching its obj variables.
namespace Script::OptionFunctions {

int setFont(Lua::lua_State* state);
int setOption(Lua::lua_State* state);
// obj.getoption: questions about the object, its tracks and its effect list.
int getOption(Lua::lua_State* state);

}  // namespace Script::OptionFunctions
