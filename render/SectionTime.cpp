#include "render/SectionTime.h"

#include "project/Object.h"

#include <algorithm>

namespace Render {

void SectionTime::update(SectionTime& record, const Edit::Object& object, std::int32_t frame, double position)
{
    const Edit::ObjectFrameSection& section = object.frame;
    const std::vector<std::int32_t>& offsets = section.sectionOffsets;
    const std::int32_t points = static_cast<std::int32_t>(offsets.size());
    const std::int32_t index = section.getSectionIndex(frame);

    std::int64_t sectionStart = section.start;
    if (index > 0) {
        sectionStart += offsets[index - 1];
    }
    std::int64_t length = 0;
    if (points == 0) {
        length = static_cast<std::int64_t>(section.end) - section.start;
    } else if (index == 0) {
        length = offsets[0];
    } else if (index < points) {
        length = static_cast<std::int64_t>(offsets[index]) - offsets[index - 1];
    } else {
        length = static_cast<std::int64_t>(section.end) - offsets[points - 1] - section.start;
    }

    record.index = index;
    record.count = points + 1;
    record.time = position - static_cast<double>(sectionStart);
    record.length = static_cast<std::int32_t>(std::max<std::int64_t>(length, 1));
    const std::int64_t span = std::max<std::int64_t>(static_cast<std::int64_t>(section.end) - section.start, 1);
    record.progress = (position - section.start) / static_cast<double>(span);
}

}  // namespace Render
