#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "再生範囲": Playback range of video inputs: two points that the input reads itself; the value is point 0.
class MovieRange : public MovementBase {
public:
    MovieRange();

    double getValueAt(const EffectItemNumber& item, const Render::SectionTime& time,
                      const MovementPlace& place) const override;
};

}  // namespace Effect
