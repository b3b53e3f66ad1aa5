#pragma once

#include <cstdint>
#include <string>

namespace Resource {

// How dialogs set their text: family, character height in pixels (internal leading not counted) and weight.
struct DialogFont {
    std::wstring family;
    std::int32_t pixelHeight = 0;
    std::int32_t weight = 400;
};

// The dialogs' normal and bold fonts, from the style setting "Control".
class GdiFontList {
public:
    GdiFontList();

    DialogFont normalFont;
    DialogFont boldFont;
};

}  // namespace Resource
