#pragma once

#include <cstdint>
#include <memory>

#include "effect/object/MoveEffect.h"

namespace Edit {
class Object;
}

namespace Effect {

class EffectItemNumberGroup;

// A moved object that also turns about three axes.
class MoveRotateEffect : public MoveEffect {
public:
    using MoveEffect::MoveEffect;

    // Turns the object toward the camera at that section, in an undo step of
    // its own. Does nothing until the object effects give it a body.
    virtual void faceFront(const std::shared_ptr<Edit::Object>& object, const std::shared_ptr<MoveRotateEffect>& effect,
                           std::int32_t section);

    EffectItemNumberGroup* rotationGroup = nullptr;
    // The face-the-camera rotation of the last anchor pass (x, y, z, w).
    float faceQuaternion[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Effect
