/*
 * Answers point 0 whatever the section time or place, so the item keeps one value for its whole
 * length.
 */
#include "effect/movement/NoMove.h"

#include "effect/item/EffectItemNumber.h"
#include "render/SectionTime.h"

namespace Effect {

NoMove::NoMove() : MovementBase(L"移動無し", 1, -1, -1, 0, 1, 1, 0)
{
}

double NoMove::getValueAt(const EffectItemNumber& item, const Render::SectionTime&,
                          const MovementPlace&) const
{
    return item.getPointValueDouble(0);
}

}  // namespace Effect
