/*
 * Hooks a track number item into the movie input's set-up, then passes the other items on to the
 * base initialize.
 */
#include "effect/object/InputMultiTrackMovieEffect.h"

#include "effect/item/EffectItemInteger.h"

namespace Effect {

void InputMultiTrackMovieEffect::initialize(std::int32_t media, EffectItemNumber& position, EffectItemNumber& speed,
                                            EffectItemFile& file, EffectItemInteger& track, EffectItemCheck& loop)
{
    trackItem = &track;
    // Set so that track changes are notified.
    track.notifyChange = true;
    InputMovieEffect::initialize(media, position, speed, &file, &loop);
}

}  // namespace Effect
