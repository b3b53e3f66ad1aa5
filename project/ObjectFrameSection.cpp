/*
 * Works out where an object's sections begin and how far a frame lies within them. getSectionIndex
 * counts the points passed, and a section's start, length and time follow from that index. The
 * divisor of progress is at least 1, so a one-frame object causes no division by zero.
 */
#include "project/ObjectFrameSection.h"

#include <algorithm>
#include <limits>

namespace Edit {

namespace {

// The divisor of progress: the span, raised to 1 for a one-frame or reversed range.
std::int64_t wholeSpan(const ObjectFrameSection& section)
{
    return std::max<std::int64_t>(section.getSpan(), 1);
}

std::int32_t toLength(std::int64_t span)
{
    return std::int32_t(std::clamp<std::int64_t>(span, 1, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// With start 100 and offsets 20 and 50, frame 120 gives 1. A frame before the start gives 0, and
// one past the end gives the last section.
std::int32_t ObjectFrameSection::getSectionIndex(std::int32_t frame) const
{
    const std::int64_t position = std::int64_t(frame) - start;
    return std::int32_t(std::count_if(sectionOffsets.begin(), sectionOffsets.end(),
                                      [position](std::int32_t offset) { return offset <= position; }));
}

// Points count from 0, so point 0 begins section 1; a number out of range throws.
std::int32_t ObjectFrameSection::getPointFrame(std::size_t point) const
{
    return start + sectionOffsets.at(point);
}

std::int64_t ObjectFrameSection::getSectionStart(std::int32_t section) const
{
    const std::int32_t points = std::int32_t(sectionOffsets.size());
    const std::int32_t s = std::clamp(section, 0, points);
    return s == 0 ? start : std::int64_t(start) + sectionOffsets[std::size_t(s - 1)];
}

std::vector<double> ObjectFrameSection::getPointPositions() const
{
    const double rate = 1.0 / static_cast<double>(wholeSpan(*this));
    std::vector<double> positions;
    positions.reserve(sectionOffsets.size());
    for (const std::int32_t offset : sectionOffsets) {
        positions.push_back(offset * rate);
    }
    return positions;
}

// Time and length belong to the section, progress to the whole object: from 100 to 200 with points
// at 120 and 150, frame 130 and position 130.5 give time 10.5, length 30 and progress 0.305.
Render::SectionTime ObjectFrameSection::getSectionTime(std::int32_t frame, double position) const
{
    Render::SectionTime record;
    record.index = getSectionIndex(frame);
    record.count = getSectionCount();
    record.time = position - static_cast<double>(getSectionStart(record.index));
    record.length = getSectionLength(record.index);
    record.progress = (position - start) / static_cast<double>(wholeSpan(*this));
    return record;
}

Render::SectionTime ObjectFrameSection::getWholeTime(double position) const
{
    const std::int64_t span = wholeSpan(*this);
    Render::SectionTime record;
    record.index = 0;
    record.count = 1;
    record.time = position - start;
    record.length = toLength(span);
    record.progress = record.time / static_cast<double>(span);
    return record;
}

}  // namespace Edit
