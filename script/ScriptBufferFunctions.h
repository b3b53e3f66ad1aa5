#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/ShaderBuffer.h"
#include "script/LuaModule.h"

// obj.copybuffer, obj.clearbuffer, obj.getpixeldata and obj.putpixeldata, and
// the buffer names every script function shares: "object", "tempbuffer",
// "framebuffer" and "cache:" names.
namespace Script::BufferFunctions {

int copyBuffer(Lua::lua_State* state);
int clearBuffer(Lua::lua_State* state);
int getPixelData(Lua::lua_State* state);
int putPixelData(Lua::lua_State* state);

// Finds without creating; logs "invalid buffer type. name=%s" and gives none
// when there is no such buffer.
std::unique_ptr<Media::ShaderBufferInstance> findReadBuffer(const char* name);
// Creates or replaces to the size; the frame buffer only when it has it.
std::unique_ptr<Media::ShaderBufferInstance> findWriteBuffer(const char* name, std::uint32_t width,
                                                             std::uint32_t height);
// 28 or 87; none (logged) for an unknown name. A null name is "rgba".
std::optional<std::uint32_t> getPixelDataFormat(const char* name);
void pushShaderResourceBuffer(Media::ShaderBufferList& list, Media::ResourceBuffer& image);

}  // namespace Script::BufferFunctions
