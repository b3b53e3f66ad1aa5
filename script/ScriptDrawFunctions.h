#pragma once

#include <memory>

#include "script/LuaModule.h"

namespace Media {
class VertexList;
}

// obj.draw and obj.drawpoly: the object image drawn at once, at offsets or
// through the script's own polygons, into the frame or the draw target.
namespace Script::DrawFunctions {

int draw(Lua::lua_State* state);
int drawPoly(Lua::lua_State* state);

// The vertices of `count` entries of `values` numbers each from the table at
// argument 1, in a list of the class the entry size and polygon size choose;
// none when an entry is no table or has another size, or the sizes name no class.
std::shared_ptr<Media::VertexList> buildVertexList(Lua::lua_State* state, int count, int values, int polygon);

}  // namespace Script::DrawFunctions
