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

// One row of the text alignment table: the anchor as fractions of the text box
// from its centre, the paragraph alignment and vertical writing.
struct TextAlign {
    float anchorX;
    float anchorY;
    float paragraph;
    bool vertical;
};
// Rows 0 to 17; other numbers are clamped into them.
const TextAlign& textAlign(std::int64_t align);
// The box of the laid-out text (overhangs included, rounded up) and the centre
// that puts the align row's anchor on the object's position.
struct TextBox {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double centreX = 0.0;
    double centreY = 0.0;
};
TextBox textBox(const Media::TextDraw::Metrics& metrics, const TextAlign& align);

// "image", "movie", "figure" or "text" for a name given without a kind.
std::string guessLoadType(const std::string& name);

}  // namespace Script::LoadFunctions
