#pragma once

#include "media/resource/PathData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Resource {

struct FigureEntry {
    std::wstring name;
    const PathData* outline = nullptr;
    std::wstring file;
    std::int32_t kind = 0;
};

// The figures the user picks from. Stand-in: empty until the figure list is filled.
class FigureList {
public:
    std::vector<FigureEntry> entries;
};

}  // namespace Resource
