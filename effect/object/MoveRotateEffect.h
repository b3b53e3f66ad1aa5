#pragma once

#include "effect/object/MoveEffect.h"

namespace Effect {

class EffectItemNumberGroup;

// A moved object that also turns about three axes.
class MoveRotateEffect : public MoveEffect {
public:
    using MoveEffect::MoveEffect;

    EffectItemNumberGroup* rotationGroup = nullptr;
    // The face-the-camera rotation of the last anchor pass (x, y, z, w).
    float faceQuaternion[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Effect
