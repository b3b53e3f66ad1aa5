/*
 * Moves a track in a straight line across the section given by the time record, with optional
 * easing at the object's two ends.
 */
#include "effect/movement/LinearMove.h"

#include "effect/item/EffectItemNumber.h"
#include "render/SectionTime.h"
#include "effect/movement/MovementMath.h"

namespace Effect {

LinearMove::LinearMove() : MovementBase(L"直線移動", -1, 0, 0, 0, 1, 1, 0)
{
}

double LinearMove::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                              const MovementPlace&) const
{
    return linearValue(item, time);
}

// A negative index reads point 0 for both ends, which holds the value still. Otherwise section
// index runs from point index to index + 1, and a lone section can ease at both ends.
double LinearMove::linearValue(const EffectItemNumber& item, const Render::SectionTime& time)
{
    const std::int32_t index = time.index;
    const double y0 = item.getPointValueDouble(index < 0 ? 0 : index);
    const double y1 = item.getPointValueDouble(index < 0 ? 0 : index + 1);
    // Acceleration acts only in the object's first section, deceleration only in its last.
    const bool acc = (item.moveFlags & EffectItemNumber::accelerate) != 0 && index == 0;
    const bool dec = (item.moveFlags & EffectItemNumber::decelerate) != 0 && index == time.count - 1;
    return MovementMath::linearValue(y0, y1, time.time / time.length, acc, dec);
}

}  // namespace Effect
