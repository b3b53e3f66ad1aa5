#pragma once

#include "media/resource/TextFormat.h"

#include <cstddef>
#include <vector>

namespace Resource {

// The ten interface formats, addressed by position:
// 0 "Control", 1 the family of 0 at 0.8 times its size, 2 "EditControl",
// 3 "LayerObject", 4 "PreviewTime", 5 "TimeGauge", 6 "LevelMeter", 7 "Footer",
// 8 "TextEdit", 9 "Log" (keys of the style settings' "Font" section).
class FontList {
public:
    FontList();
    FontList(const FontList&) = delete;
    FontList& operator=(const FontList&) = delete;

    TextFormat& operator[](std::size_t position) { return formats[position]; }

    std::vector<TextFormat> formats;
};

// A "Font" value: the size, then optionally a comma and the family (else the default family).
struct StyleFont {
    float size;
    std::wstring family;
};
StyleFont readStyleFont(const char* key);

}  // namespace Resource
