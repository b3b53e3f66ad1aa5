#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "移動無し": Holds the value of point 0.
class NoMove : public MovementBase {
public:
    NoMove();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
};

}  // namespace Effect
