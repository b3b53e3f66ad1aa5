#pragma once

#include <cstdint>
#include <vector>

#include "render/SectionTime.h"

namespace Edit {

// An object's frame range. Section point i lies at start + sectionOffsets[i];
// offsets rise strictly and lie in 1 … end − start.
// Every section start, length and time of the model is computed here and
// nowhere else, so edits, movements and renders read one rule.
struct ObjectFrameSection {
    std::int32_t start = 0;
    // Inclusive.
    std::int32_t end = 0;
    std::vector<std::int32_t> sectionOffsets;

    // A frame on a section point belongs to the section that starts there.
    std::int32_t getSectionIndex(std::int32_t frame) const;
    std::int32_t getSectionCount() const { return std::int32_t(sectionOffsets.size()) + 1; }
    std::int32_t getPointFrame(std::size_t point) const;

    // end − start in 64 bits: the whole object's length as resizing measures it.
    std::int64_t getSpan() const { return std::int64_t(end) - start; }
    // Sections below 0 read as the first, past the last point as the last.
    std::int64_t getSectionStart(std::int32_t section) const;
    // Distance from the section's start point to its end point, as edits
    // measure it: 0 for an empty last section, 64 bits so no range overflows.
    std::int64_t getSectionSpan(std::int32_t section) const
    {
        const std::int32_t points = std::int32_t(sectionOffsets.size());
        const std::int32_t s = section < 0 ? 0 : section > points ? points : section;
        const std::int64_t from = s == 0 ? 0 : sectionOffsets[std::size_t(s - 1)];
        const std::int64_t to = s < points ? sectionOffsets[std::size_t(s)] : getSpan();
        return to - from;
    }
    // The span as a section time holds it: at least one frame, at most the 32-bit range.
    // Inline: movement modes ask for it at every value.
    std::int32_t getSectionLength(std::int32_t section) const
    {
        const std::int64_t span = getSectionSpan(section);
        return span < 1 ? 1 : span > INT32_MAX ? INT32_MAX : std::int32_t(span);
    }
    // Inner section points along the object, in 0..1.
    std::vector<double> getPointPositions() const;

    // The integer frame picks the section, the exact position gives the times.
    Render::SectionTime getSectionTime(std::int32_t frame, double position) const;
    // The whole object as one section, for tracks that ignore the middle points.
    Render::SectionTime getWholeTime(double position) const;
};

}  // namespace Edit
