/*
 * Gives point 0 as the value at every time and place, so the second point never affects what this
 * returns.
 */
#include "effect/movement/MovieRange.h"

#include "effect/item/EffectItemNumber.h"
#include "render/SectionTime.h"

namespace Effect {

MovieRange::MovieRange() : MovementBase(L"再生範囲", 2, -1, -1, 0, 1, 0, 0)
{
}

double MovieRange::getValueAt(const EffectItemNumber& item, const Render::SectionTime&,
                              const MovementPlace&) const
{
    return item.getPointValueDouble(0);
}

}  // namespace Effect
