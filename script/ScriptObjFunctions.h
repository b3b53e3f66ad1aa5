#pragma once

#include <string>

#include "script/LuaModule.h"

// The core obj functions: obj.data, obj.getinfo, mes, rand, rand1, obj.effect
// and obj.multiobject (print is in script/ScriptPrint.h).
namespace Script::ObjFunctions {

int data(Lua::lua_State* state);
int getInfo(Lua::lua_State* state);
int mes(Lua::lua_State* state);
int rand(Lua::lua_State* state);
int rand1(Lua::lua_State* state);
int effect(Lua::lua_State* state);
int multiObject(Lua::lua_State* state);

}  // namespace Script::ObjFunctions
