#pragma once

#include "script/LuaModule.h"

// The arithmetic and colour functions scripts call as globals ("OR" … "rotation")
// and obj.interpolation. Each reads its arguments from the stack and returns the
// number of results; misuse throws (see script/LuaFunctions.h).
namespace Script::GlobalFunctions {

int bitOr(Lua::lua_State* state);
int bitAnd(Lua::lua_State* state);
int bitXor(Lua::lua_State* state);
int shift(Lua::lua_State* state);
int rgb(Lua::lua_State* state);
int hsv(Lua::lua_State* state);
int rotation(Lua::lua_State* state);
int interpolation(Lua::lua_State* state);

}  // namespace Script::GlobalFunctions
