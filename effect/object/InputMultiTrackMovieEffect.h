#pragma once

#include "effect/object/InputMovieEffect.h"

namespace Effect {

class EffectItemInteger;

// An input with a choice among the tracks of a multi-track source.
class InputMultiTrackMovieEffect : public InputMovieEffect {
public:
    EffectItemInteger* trackItem = nullptr;

protected:
    void initialize(std::int32_t media, EffectItemNumber& position, EffectItemNumber& speed, EffectItemFile& file,
                    EffectItemInteger& track, EffectItemCheck& loop);
};

}  // namespace Effect
