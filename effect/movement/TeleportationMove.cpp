/*
 * Returns the point at the section index with no blending, so the value steps when the index
 * changes.
 */
#include "effect/movement/TeleportationMove.h"

#include "effect/item/EffectItemNumber.h"
#include "render/SectionTime.h"

namespace Effect {

TeleportationMove::TeleportationMove() : MovementBase(L"瞬間移動", -1, -1, -1, -1, 1, 1, 0)
{
}

double TeleportationMove::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                                     const MovementPlace&) const
{
    return item.getPointValueDouble(time.index);
}

// With 4 points, indices 0 to 2 count as used. Casting before subtracting keeps an empty list at
// -1 instead of wrapping.
bool TeleportationMove::isPointUsed(const EffectItemNumber& item, std::int32_t index) const
{
    // The end point is never edited.
    return index < static_cast<std::int32_t>(item.points.size()) - 1;
}

}  // namespace Effect
