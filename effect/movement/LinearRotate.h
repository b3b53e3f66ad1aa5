#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "直線移動(回転)": Shortest-arc rotation between the points of a linked X/Y/Z group; a straight line for other items.
class LinearRotate : public MovementBase {
public:
    LinearRotate();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
};

}  // namespace Effect
