#pragma once

#include "script/LuaModule.h"

// obj.getpoint: what a movement script reads of the number track it moves.
namespace Script::PointFunctions {

int getPoint(Lua::lua_State* state);

}  // namespace Script::PointFunctions
