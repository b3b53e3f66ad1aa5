#pragma once

#include <memory>
#include <string>

#include "script/LuaModule.h"

namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderVideoTargetObject;
}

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

// Draws one piece of obj.multiobject into the context's frame the way its object
// draws: through the filter object's or the scene-change control's drawing part
// when the object starts with one, else through the object's output stage.
void drawPiece(Render::RenderVideoTargetObject& piece, std::unique_ptr<Media::ResourceBuffer>& image);

}  // namespace Script::ObjFunctions
