#pragma once

#include <memory>

#include "media/ShaderBuffer.h"
#include "platform/gpu/Objects.h"
#include "script/LuaModule.h"

namespace Media {
class ComputeShader;
class PixelShader;
}  // namespace Media

// obj.pixelshader and obj.computeshader: a script's own shaders over its named
// buffers, and the sampler names obj.setoption shares.
namespace Script::ShaderFunctions {

int pixelShader(Lua::lua_State* state);
int computeShader(Lua::lua_State* state);

// "name" in the running script, or "name@script" in another script effect; null when none.
Media::PixelShader* findScriptPixelShader(const char* name);
Media::ComputeShader* findScriptComputeShader(const char* name);
// Nil gives an empty list; a name or a table of names gives their buffers, the unknown ones logged and left out.
Media::ShaderBufferList readShaderBufferList(Lua::lua_State* state, int index);
void addShaderBuffer(Media::ShaderBufferList& list, const char* name);
// "clip", "clamp", "loop", "mirror" or "dot"; another name raises "invalid shader sampler type".
std::shared_ptr<Platform::Gpu::SamplerState> findSamplerState(const char* name);

}  // namespace Script::ShaderFunctions
