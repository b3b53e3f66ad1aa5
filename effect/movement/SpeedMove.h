#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "移動量指定": Start value plus a change per frame.
class SpeedMove : public MovementBase {
public:
    SpeedMove();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
    bool isPointUsed(const EffectItemNumber& item, std::int32_t index) const override;
};

}  // namespace Effect
