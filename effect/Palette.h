#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "core/ColorF.h"

namespace Effect {

// One entry of a palette: opaque black and unnamed until set.
struct NamedColor {
    Media::ColorF color{0.0f, 0.0f, 0.0f, 1.0f};
    std::wstring name;
};

// A named set of 64 colours, kept in "%Default%/<name>.palette".
class Palette {
public:
    static constexpr std::size_t kColorCount = 64;
    using Colors = std::array<NamedColor, kColorCount>;

    Palette(std::wstring name, const Colors& colors);

    // Eight rows of eight: white, red, yellow, green, aqua, blue, magenta and black, each
    // darkening by eighths along its row; the first of each row takes its base colour's name.
    void setDefaultColors();

    std::wstring name;
    Colors colors;
};

}  // namespace Effect
