#pragma once

#include <string>
#include <vector>

namespace Effect {

// Least form of the installed font families, in display-name order, until the
// font manager supplies them. The names must stay unchanged once the font
// list of the font items has been built from them.
class FontFamilyList {
public:
    static void setNames(std::vector<std::wstring> names);
    static const std::vector<std::wstring>& getNames();
};

}  // namespace Effect
