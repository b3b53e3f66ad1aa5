/*
 * Holds a zoom value, runs the normaliser over it at each set, and finds neighbouring values in
 * the Steps table.
 */
#include "project/FrameZoom.h"

#include <algorithm>

namespace Edit {

// The start value is stored as given; a normaliser set later corrects it at once.
FrameZoom::FrameZoom(std::int32_t value) : value_(value)
{
}

void FrameZoom::clampValue(std::int32_t& value)
{
    value = std::clamp(value, MinValue, MaxValue);
}

void FrameZoom::setUpdateFunction(Normaliser normaliser)
{
    normaliser_ = std::move(normaliser);
    if (normaliser_) {
        normaliser_(value_);
    }
}

void FrameZoom::setValue(std::int32_t value)
{
    value_ = value;
    if (normaliser_) {
        normaliser_(value_);
    }
}

std::int32_t FrameZoom::getValue() const
{
    return value_;
}

std::size_t FrameZoom::getZoomIndex() const
{
    return std::size_t(std::lower_bound(Steps.begin(), Steps.end(), value_) - Steps.begin());
}

FrameZoom FrameZoom::getStepZoom(std::int32_t steps) const
{
    std::int64_t index = std::int64_t(getZoomIndex());
    // lower_bound finds the step at or above: 120 gives 150, so the index goes back to 100; one
    // step up is then 150, one down 75.
    if (index < std::int64_t(Steps.size()) && value_ < Steps[std::size_t(index)]) {
        --index;
    }
    index = std::clamp<std::int64_t>(index + steps, 0, std::int64_t(Steps.size()) - 1);
    FrameZoom result(Steps[std::size_t(index)]);
    result.setUpdateFunction(&FrameZoom::clampValue);
    return result;
}

}  // namespace Edit
