/*
 * Builds the handles for an object that can be turned as well as moved. createMoveAnchors is the
 * entry point: it makes the rotation ball or only stores the face-the-camera quaternion, then lets
 * the base class add the movement handles. createRotationBall reads three angles at one section,
 * moves the context there and packs the result into the item's values: the turn in 0 to 3, three
 * screen directions in 4 to 12 and a 4x4 matrix in 16 to 31. dragAnchor reads the first two groups
 * back, so both sides must agree on that layout.
 */
#include "effect/object/MoveRotateEffect.h"

#include <algorithm>

#include "core/Singleton.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

namespace Math = Platform::Math;

// The billboard type that faces the camera on every axis.
constexpr std::int32_t kFaceCamera = 3;

void keepQuaternion(float target[4], const Math::Quaternion& q)
{
    target[0] = q.x;
    target[1] = q.y;
    target[2] = q.z;
    target[3] = q.w;
}

}  // namespace

// This base version is empty; selectAnchorSection calls it virtually, so a derived class decides
// what happens.
void MoveRotateEffect::faceFront(const std::shared_ptr<Edit::Object>&, const std::shared_ptr<MoveRotateEffect>&,
                                 std::int32_t)
{
}

void MoveRotateEffect::createMoveAnchors(Render::RenderVideoTargetObject& context, std::int32_t width,
                                         std::int32_t height, std::int32_t section, std::uint32_t flags)
{
    const auto* edit = System::Singleton<Edit::EditService>::getInstance();
    // Without an edit service the ball is built, the same as when the setting is on.
    if (edit == nullptr || edit->settings.visibleRotateAnchor != 0) {
        createRotationBall(context, section, sectionHandle);
    } else {
        keepQuaternion(faceQuaternion, context.getOutputView().getBillboardQuaternion(context, kFaceCamera));
    }
    MoveEffect::createMoveAnchors(context, width, height, section, flags);
}

void MoveRotateEffect::createRotationBall(Render::RenderVideoTargetObject& context, std::int32_t section,
                                          std::uint32_t flags)
{
    // first(3) below needs at least three members, and the object and anchor list are dereferenced
    // without further tests.
    if (rotationGroup == nullptr || rotationGroup->members.size() < 3 || !context.object || context.anchors == nullptr) {
        return;
    }
    const std::span<EffectItemNumber* const> angles = std::span<EffectItemNumber* const>(rotationGroup->members).first(3);
    const auto inner = static_cast<std::int32_t>(context.object->frame.sectionOffsets.size());
    if (!fitsSections(angles, section, inner) || !usesPoint(angles, section)) {
        return;
    }
    float degrees[3];
    for (std::size_t k = 0; k < 3; ++k) {
        // Each angle keeps its own list of points, so the section is mapped to an index per item
        // rather than once for the three.
        const std::int32_t value = valueIndex(angles[k]->points.size(), section, inner);
        if (value == invalidIndex) {
            return;
        }
        degrees[k] = angles[k]->getPointValue(value);
    }
    // The context's time at the point restores with the anchor pass.
    moveTo(context, pointFrame(context.object->frame, section));
    const Render::RenderVideoTargetObjectView view = context.getOutputView();
    Math::Quaternion turn = Render::RenderVideoTargetObject::rotationToQuaternion(degrees[0], degrees[1], degrees[2]);
    // A quaternion of zeros holds no orientation and would also make the product with face zero,
    // so the default one replaces it.
    if (turn.x == 0.0f && turn.y == 0.0f && turn.z == 0.0f && turn.w == 0.0f) {
        turn = Math::Quaternion{};
    }
    const Math::Quaternion face = view.getBillboardQuaternion(context, kFaceCamera);
    const Math::Matrix parent = context.getParentViewMatrix(view);
    const Math::Vector4 position{view.position[0], view.position[1], view.position[2], 1.0f};
    Anchor::AnchorItem& ball = context.anchors->addRotationBall(context.object, selfIn(context),
                                                                currentPointIndex(context), position, parent, flags);
    ball.matrix = parent;
    ball.start = ball.current = position;
    keepQuaternion(&ball.values[0], turn);
    // The screen's horizontal, vertical and depth directions in the object's space.
    const Math::Matrix screen = Math::inverse(parent);
    // Row 0 lands in values 4 to 6, row 1 in 7 to 9 and row 2 in 10 to 12. Normalizing keeps a
    // scale in the parent matrix out of the directions, which dragAnchor uses as rotation axes.
    for (std::size_t row = 0; row < 3; ++row) {
        const Math::Vector4 axis =
            Math::normalize3({screen.m[row][0], screen.m[row][1], screen.m[row][2], 0.0f});
        ball.values[4 + row * 3] = axis.x;
        ball.values[5 + row * 3] = axis.y;
        ball.values[6 + row * 3] = axis.z;
    }
    const Math::Matrix turned = Math::rotationQuaternion(Math::multiply(turn, face));
    for (std::size_t row = 0; row < 4; ++row) {
        std::copy(turned.m[row], turned.m[row] + 4, ball.values.begin() + 16 + static_cast<std::ptrdiff_t>(row * 4));
    }
    keepQuaternion(faceQuaternion, face);
}

}  // namespace Effect
