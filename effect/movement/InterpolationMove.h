#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "補間移動": Curve through the points.
class InterpolationMove : public MovementBase {
public:
    InterpolationMove();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;

    // The curve of a section record, also used where other modes fall back to it.
    static double curveValue(const EffectItemNumber& item, const Render::SectionTime& time,
                             const MovementPlace& place);
};

}  // namespace Effect
