#include "effect/movement/MovementBase.h"

#include "core/Exception.h"
#include "project/Object.h"

#include <algorithm>

namespace Effect {

MovementBase::MovementBase(const wchar_t* name, std::int32_t pointCount, std::int32_t accelerateOption,
                           std::int32_t decelerateOption, std::int32_t wholeObjectOption,
                           std::uint8_t anchorEditAnyFrame, std::uint8_t listed, std::uint8_t usesTimeCurve)
    : name(name), pointCount(pointCount), accelerateOption(accelerateOption), decelerateOption(decelerateOption),
      wholeObjectOption(wholeObjectOption), anchorEditAnyFrame(anchorEditAnyFrame), listed(listed),
      usesTimeCurve(usesTimeCurve)
{
}

MovementBase::~MovementBase() = default;

double MovementBase::getValue(const EffectItemNumber&, const Render::SectionTime&,
                              const Render::RenderVideoTargetObject&) const
{
    throw System::makeException("Effect::MovementBase::getValue", "not implement.");
}

std::int32_t MovementBase::getSectionIndex(const EffectItemNumber&, const Render::SectionTime&) const
{
    return -1;
}

std::vector<double> MovementBase::getSectionPositions(const Edit::Object& object, const EffectItemNumber&) const
{
    const std::int64_t span =
        std::max<std::int64_t>(static_cast<std::int64_t>(object.frame.end) - object.frame.start, 1);
    const double rate = 1.0 / static_cast<double>(span);
    std::vector<double> positions;
    positions.reserve(object.frame.sectionOffsets.size());
    for (const std::int32_t offset : object.frame.sectionOffsets) {
        positions.push_back(offset * rate);
    }
    return positions;
}

bool MovementBase::isPointUsed(const EffectItemNumber&, std::int32_t) const
{
    return true;
}

bool MovementBase::canDrawPath(const EffectItemNumber&) const
{
    return true;
}

}  // namespace Effect
