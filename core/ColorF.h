#pragma once

#include <string>

#include "core/RGB8.h"

namespace Media {

// Colour of the drawing calls; nothing here clamps it.
struct ColorF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct RGBF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// Hue is a fraction of a turn in [0, 1): red 0, green 1/3, blue 2/3.
struct HSVF {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
};

// Six digits (alpha 1) or eight, spaces around them ignored; raises "RGB argument is invalid."
ColorF parseColor(const std::string& text);
ColorF parseColor(const std::wstring& text);

HSVF convertRgbToHsv(const RGBF& rgb);
// Alpha is 1.
ColorF convertHsvToRgb(const HSVF& hsv);
// Rounded half away from zero and clamped; alpha ignored.
RGB8 convertColorToRGB8(const ColorF& color);
RGB8 convertColorToRGB8(const RGBF& color);

}  // namespace Media
