#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "補間移動(回転)": Smooth rotation through the points of a linked X/Y/Z group; a curve for other items.
class InterpolationRotate : public MovementBase {
public:
    InterpolationRotate();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
};

}  // namespace Effect
