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

    // The rotation ball while "VisibleRotateAnchor" is on (else only the face-the-camera turn
    // is kept), then the moved object's handles.
    void createMoveAnchors(Render::RenderVideoTargetObject& context, std::int32_t width, std::int32_t height,
                           std::int32_t section, std::uint32_t flags) override;
    // The ball (kind 5) at the section: the object's turn, the ball's matrix and the screen's
    // directions in the object's space.
    void createRotationBall(Render::RenderVideoTargetObject& context, std::int32_t section, std::uint32_t flags);

    EffectItemNumberGroup* rotationGroup = nullptr;
    // The face-the-camera rotation of the last anchor pass (x, y, z, w).
    float faceQuaternion[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Effect
