#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "直線移動": Straight line from point to point.
class LinearMove : public MovementBase {
public:
    LinearMove();

    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const Render::RenderVideoTargetObject& view) const override;

    // The straight line of a section record, also used where other modes fall back to it.
    static double linearValue(const EffectItemNumber& item, const Render::SectionTime& time);
};

}  // namespace Effect
