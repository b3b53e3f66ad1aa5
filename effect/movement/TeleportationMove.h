#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "瞬間移動": Holds each section's value and jumps at the section points.
class TeleportationMove : public MovementBase {
public:
    TeleportationMove();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
    bool isPointUsed(const EffectItemNumber& item, std::int32_t index) const override;
};

}  // namespace Effect
