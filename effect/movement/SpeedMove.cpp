#include "effect/movement/SpeedMove.h"

#include "effect/item/EffectItemNumber.h"
#include "render/SectionTime.h"

namespace Effect {

SpeedMove::SpeedMove() : MovementBase(L"移動量指定", -1, -1, -1, 2, 1, 1, 0)
{
}

double SpeedMove::getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                             const MovementPlace&) const
{
    // Point 1 is the change per frame since the object's start.
    return item.getPointValueDouble(0) + item.getPointValueDouble(1) * time.time;
}

bool SpeedMove::isPointUsed(const EffectItemNumber&, std::int32_t index) const
{
    return index == 0;
}

}  // namespace Effect
