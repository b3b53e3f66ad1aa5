#pragma once

#include "script/LuaModule.h"

// obj.setanchor: handles on the preview for points a script keeps in its own
// parameters, and guide lines between them.
namespace Script::AnchorFunctions {

int setAnchor(Lua::lua_State* state);

}  // namespace Script::AnchorFunctions
