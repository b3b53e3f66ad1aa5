/*
 * Turns mouse actions on the rotation ball into new values for the three angle items, and passes
 * the other handle kinds to the base class. A drag works from the orientation stored in the record
 * plus the movement gathered since, so each event recomputes the whole turn instead of adding to
 * the last result. With alt held, a drag twists about the depth axis and selecting the ball calls
 * faceFront.
 */
#include "effect/object/MoveRotateEffect.h"

#include <cmath>

#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "project/Object.h"
#include "render/AnchorItemParam.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace Math = Platform::Math;

namespace {

constexpr std::int32_t kKindBall = 5;
// One degree in radians.
constexpr float kDegree = 0.017453292f;
// Degrees the ball turns per pixel of mouse movement.
constexpr float kBallDegreesPerPixel = 0.5f;

Math::Vector4 direction(const Anchor::AnchorItemParam& record, std::size_t first)
{
    return {record.values[first], record.values[first + 1], record.values[first + 2], 0.0f};
}

Math::Quaternion startQuaternion(const Anchor::AnchorItemParam& record)
{
    return {record.values[0], record.values[1], record.values[2], record.values[3]};
}

}  // namespace

void MoveRotateEffect::dragAnchor(Anchor::AnchorItemParam& record)
{
    if (record.kind != kKindBall) {
        MoveEffect::dragAnchor(record);
        return;
    }
    const auto object = record.object.lock();
    if (!object || rotationGroup == nullptr || rotationGroup->members.size() < 3) {
        return;
    }
    double twist = 0.0;
    if ((record.flags & Anchor::AnchorItemParam::alt) != 0) {
        // The ball's centre is where the handle shows.
        twist = record.turnAbout(record.mouseX, record.mouseY);
    } else {
        // The totals since the stored start orientation, not the step of this event.
        record.moveH += record.dx;
        record.moveV += record.dy;
    }
    record.twist = twist;

    Math::Quaternion q = startQuaternion(record);
    // A horizontal movement turns about the screen's vertical axis, a vertical one about its horizontal.
    const Math::Vector4 vertical = direction(record, 7);
    const Math::Vector4 horizontal = direction(record, 4);
    // With moveH 3 and moveV 4 the axis is 3 * vertical + 4 * horizontal and the length is 5
    // pixels, which gives 2.5 degrees.
    const auto h = static_cast<float>(record.moveH);
    const auto v = static_cast<float>(record.moveV);
    const Math::Vector4 axis = {h * vertical.x + v * horizontal.x, h * vertical.y + v * horizontal.y,
                                h * vertical.z + v * horizontal.z, 0.0f};
    // Without movement the axis has no length and cannot be normalized, so q stays the start
    // orientation.
    if (axis.x != 0.0f || axis.y != 0.0f || axis.z != 0.0f) {
        const Math::Vector4 unit = Math::normalize3(axis);
        const float angle =
            static_cast<float>(std::hypot(record.moveH, record.moveV)) * kBallDegreesPerPixel * kDegree;
        q = Math::normalize(Math::multiply(q, Math::rotationNormal(unit.x, unit.y, unit.z, angle)));
    }
    // A twist is folded into the stored start orientation together with the ball movement before
    // it. The totals must be cleared at the same time, or the next event would apply that movement
    // twice.
    if (twist != 0.0) {
        const Math::Vector4 depth = direction(record, 10);
        q = Math::multiply(q, Math::rotationNormal(depth.x, depth.y, depth.z, static_cast<float>(twist)));
        record.moveH = 0.0;
        record.moveV = 0.0;
        record.values[0] = q.x;
        record.values[1] = q.y;
        record.values[2] = q.z;
        record.values[3] = q.w;
    }
    // The angles are set as absolute values, which fits a turn recomputed from the start.
    const auto angles = Render::RenderVideoTargetObject::quaternionToRotation(q);
    rotationGroup->members[0]->setValueAtSection(*object, record.index, angles.x);
    rotationGroup->members[1]->setValueAtSection(*object, record.index, angles.y);
    rotationGroup->members[2]->setValueAtSection(*object, record.index, angles.z);
}

void MoveRotateEffect::anchorCommand(Anchor::AnchorItemParam& record)
{
    // The base class goes first so that the rotation cursor replaces its choice for the ball.
    MoveEffect::anchorCommand(record);
    if (record.kind == kKindBall) {
        record.cursor = Anchor::AnchorItemParam::cursorRotate;
    }
}

void MoveRotateEffect::selectAnchorSection(Anchor::AnchorItemParam& record)
{
    if (record.kind != kKindBall || (record.flags & Anchor::AnchorItemParam::alt) == 0) {
        MoveEffect::selectAnchorSection(record);
        return;
    }
    // Either lock can give null once its owner is gone, and so can the cast, so an override of
    // faceFront must accept null.
    faceFront(record.object.lock(), std::dynamic_pointer_cast<MoveRotateEffect>(record.effect.lock()), record.index);
}

}  // namespace Effect
