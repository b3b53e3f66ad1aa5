#include "project/ObjectFrameSection.h"

#include <algorithm>

namespace Edit {

std::int32_t ObjectFrameSection::getSectionIndex(std::int32_t frame) const
{
    const std::int64_t local = static_cast<std::int64_t>(frame) - start;
    const auto it = std::upper_bound(sectionOffsets.begin(), sectionOffsets.end(), local,
                                     [](std::int64_t value, std::int32_t offset) { return value < offset; });
    return static_cast<std::int32_t>(it - sectionOffsets.begin());
}

}  // namespace Edit
