#pragma once

#include "effect/movement/MovementBase.h"

namespace Effect {

// "再生範囲": Playback range of video inputs: two points that the input reads itself; the value is point 0.
class MovieRange : public MovementBase {
public:
    MovieRange();

    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const Render::RenderVideoTargetObject& view) const override;
};

}  // namespace Effect
