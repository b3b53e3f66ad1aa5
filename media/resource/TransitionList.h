#pragma once

#include "media/resource/PathData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Resource {

struct TransitionItem {
    std::wstring name;
    const PathData* outline = nullptr;
    float scale = 1.0f;
    std::wstring file;
    std::int32_t variant = 0;
};

// The wipe shapes the user picks from. Stand-in: empty until the transition list is filled.
class TransitionList {
public:
    std::vector<TransitionItem> items;
};

}  // namespace Resource
