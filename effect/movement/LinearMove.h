#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "直線移動": Straight line from point to point.
class LinearMove : public MovementBase {
public:
    LinearMove();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;

    // The straight line of a section record, also used where other modes fall back to it.
    static double linearValue(const EffectItemNumber& item, const Render::SectionTime& time);
};

}  // namespace Effect
