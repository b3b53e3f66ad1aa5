#pragma once

#include <memory>

#include "media/ShaderBuffer.h"
#include "script/LuaModule.h"

namespace Media {
class ImageBuffer;
}

// obj.pixeloption, obj.getpixel, obj.putpixel and obj.copypixel: single pixels
// of the object image or the frame buffer. Reads go through one CPU copy kept
// for the run; writes are one compute dispatch each.
namespace Script::PixelFunctions {

int pixelOption(Lua::lua_State* state);
int getPixel(Lua::lua_State* state);
int putPixel(Lua::lua_State* state);
int copyPixel(Lua::lua_State* state);

// Pushes width and height of the frame buffer or the object image (0, 0 when
// missing); returns 2.
int getImageSize(Lua::lua_State* state, bool frameBuffer);
// The read-back copy of the object image, made when needed; null without an image or area.
std::shared_ptr<Media::ImageBuffer> readPixelImage();
void dropPixelReadBack();
// Forgets the copy when its source is behind one of the buffers.
void dropPixelReadBackIfWritten(const Media::ShaderBufferList& list);

}  // namespace Script::PixelFunctions
