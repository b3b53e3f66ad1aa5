#pragma once

#include <cstdint>
#include <vector>

namespace Edit {

// An object's frame range. Section point i lies at start + sectionOffsets[i];
// offsets rise strictly and lie in 1 … end − start.
struct ObjectFrameSection {
    std::int32_t start = 0;
    // Inclusive.
    std::int32_t end = 0;
    std::vector<std::int32_t> sectionOffsets;

    // A frame on a section point belongs to the section that starts there.
    std::int32_t getSectionIndex(std::int32_t frame) const;
    std::int32_t getSectionCount() const;
    std::int32_t getPointFrame(std::size_t point) const;
};

}  // namespace Edit
