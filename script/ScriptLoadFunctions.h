#pragma once

#include <cstdint>
#include <string>

#include "media/TextDraw.h"
#include "script/LuaModule.h"

// obj.load: the object image replaced from a movie frame, an image file, a
// plain colour, the frame buffer, the temporary buffer or the object drawn
// before; "movie.info" only reports.
namespace Script::LoadFunctions {

int load(Lua::lua_State* state);

// "image", "movie", "figure" or "text" for a name given without a kind.
std::string guessLoadType(const std::string& name);

}  // namespace Script::LoadFunctions
