#pragma once

#include "script/LuaModule.h"

// obj.getaudio: the sound of the frame being drawn, from the scene's mix or
// from a file at the object's position.
namespace Script::AudioFunctions {

int getAudio(Lua::lua_State* state);

}  // namespace Script::AudioFunctions
