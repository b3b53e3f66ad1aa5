#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "ランダム移動": Smooth random wandering between the two points, with a new target every interval.
class RandomMove : public MovementBase {
public:
    RandomMove();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
    bool canDrawPath(const EffectItemNumber& item) const override;

    // Pseudo-random number in [0, 1] for a seed and an interval key.
    static double unit(std::int32_t seed, std::int32_t key);
};

}  // namespace Effect
