#pragma once

#include <cstdint>
#include <vector>

namespace Edit {

// Frame range of an object and its section points (offsets from start,
// strictly increasing, each in 1 .. end − start).
struct ObjectFrameSection {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::vector<std::int32_t> sectionOffsets;

    // Index of the section holding frame; a frame on a point starts that section.
    std::int32_t getSectionIndex(std::int32_t frame) const;
};

}  // namespace Edit
