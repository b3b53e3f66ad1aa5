/*
 * Holds the settings of a movement mode and the default answers that modes override. A render
 * enters through getValue, which works out the place and passes on to the virtual getValueAt. The
 * defaults describe a mode that follows the object's own sections, uses every point and can draw
 * its path.
 */
#include "effect/movement/MovementBase.h"

#include "core/Exception.h"
#include "project/Object.h"

namespace Effect {

// The name pointer is stored, not copied, so its text must outlive the mode; string literals do.
MovementBase::MovementBase(const wchar_t* name, std::int32_t pointCount, std::int32_t accelerateOption,
                           std::int32_t decelerateOption, std::int32_t wholeObjectOption,
                           std::uint8_t anchorEditAnyFrame, std::uint8_t listed, std::uint8_t usesTimeCurve)
    : name(name), pointCount(pointCount), accelerateOption(accelerateOption), decelerateOption(decelerateOption),
      wholeObjectOption(wholeObjectOption), anchorEditAnyFrame(anchorEditAnyFrame), listed(listed),
      usesTimeCurve(usesTimeCurve)
{
}

MovementBase::~MovementBase() = default;

double MovementBase::getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                              const Render::RenderVideoTargetObject& view) const
{
    return getValueAt(item, time, MovementPlace::of(view));
}

// A mode that does not override this raises as soon as a value is asked for.
double MovementBase::getValueAt(const EffectItemNumber&, const Render::SectionTime&, const MovementPlace&) const
{
    throw System::makeException("Effect::MovementBase::getValue", "not implement.");
}

std::int32_t MovementBase::getSectionIndex(const EffectItemNumber&, const Render::SectionTime&) const
{
    return -1;
}

std::vector<double> MovementBase::getSectionPositions(const Edit::Object& object, const EffectItemNumber&) const
{
    return object.frame.getPointPositions();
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
