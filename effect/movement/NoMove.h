#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "移動無し": Holds the value of point 0.
class NoMove : public MovementBase {
public:
    NoMove();

    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const Render::RenderVideoTargetObject& view) const override;
};

}  // namespace Effect
