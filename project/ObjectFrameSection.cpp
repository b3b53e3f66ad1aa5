#include "project/ObjectFrameSection.h"

#include <algorithm>

namespace Edit {

std::int32_t ObjectFrameSection::getSectionIndex(std::int32_t frame) const
{
    const std::int64_t position = std::int64_t(frame) - start;
    return std::int32_t(std::count_if(sectionOffsets.begin(), sectionOffsets.end(),
                                      [position](std::int32_t offset) { return offset <= position; }));
}

std::int32_t ObjectFrameSection::getSectionCount() const
{
    return std::int32_t(sectionOffsets.size()) + 1;
}

std::int32_t ObjectFrameSection::getPointFrame(std::size_t point) const
{
    return start + sectionOffsets.at(point);
}

}  // namespace Edit
