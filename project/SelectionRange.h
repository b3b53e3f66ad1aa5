#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Edit {

class Object;

// The layer and frame extent of a list of objects.
struct SelectionRange {
    SelectionRange() = default;

    // Widens layerRanges rather than clearing it; a caller that keeps the
    // record between uses clears that map itself.
    void calculate(const std::vector<std::shared_ptr<Object>>& objects);

    std::int32_t minLayer = 0;
    std::int32_t maxLayer = 0;
    std::int32_t startFrame = 0;
    std::int32_t endFrame = 0;
    // Layer → {start frame, end frame}.
    std::unordered_map<std::int32_t, std::pair<std::int32_t, std::int32_t>> layerRanges;
};

}  // namespace Edit
