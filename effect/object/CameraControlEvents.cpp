/*
 * Turns mouse drags on the camera handle into new camera values and switches the free view from
 * its button. The handle's record carries the state of a drag: createCameraAnchors fills its
 * slots, and dragCameraAnchor changes the target, angles or distance, rebuilds the eye from them
 * and stores them back for the next event. The result goes to the scene's view while the free view
 * is on, otherwise to the effect's items at the handle's section.
 */
#include "effect/object/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorItemParam.h"

namespace Effect {

namespace Math = Platform::Math;

namespace {

constexpr int kShift = 16;
constexpr int kControl = 17;
// One full turn takes 2000 pixels, so a drag of 100 pixels turns the camera by 18 degrees.
constexpr float kTurnPerPixel = 6.2831855f * 0.0005f;
// The limits stay 0.001 short of 0 and pi. At the poles the sine is 0, so the azimuth would have
// no effect and the camera would look straight along the y axis.
constexpr float kPolarLeast = 0.001f;
constexpr float kPolarMost = 3.1405928f;
constexpr float kDollyPerPixel = 8.0f;
constexpr float kLeastDistance = 4.0f;
// The free view's target never comes nearer the eye than this.
constexpr float kFreeViewReach = 256.0f;

Math::Vector4 valuesAt(const Anchor::AnchorItemParam& record, std::size_t first)
{
    return {record.values[first], record.values[first + 1], record.values[first + 2], 1.0f};
}

void storeValues(Anchor::AnchorItemParam& record, std::size_t first, const Math::Vector4& v)
{
    record.values[first] = v.x;
    record.values[first + 1] = v.y;
    record.values[first + 2] = v.z;
}

// The world offset of a mouse movement at the depth of the world origin, against the movement:
// the picture follows the mouse.
Math::Vector4 panOffset(const Anchor::AnchorItemParam& record)
{
    return Anchor::AnchorItemParam::screenDeltaToWorld({0.0f, 0.0f, 0.0f, 1.0f}, record.view, -record.dx,
                                                       -record.dy);
}

}  // namespace

bool CameraControl::anchorEvent(Anchor::AnchorItemParam& record, std::int32_t flags)
{
    if (record.event == 4) {
        require("anchorEvent");
        dragCameraAnchor(record);
        // Counts as handled even when the drag was refused and only the cursor changed.
        return true;
    }
    return MoveEffect::anchorEvent(record, flags);
}

void CameraControl::anchorCommand(Anchor::AnchorItemParam& record)
{
    if (record.index != freeViewButton) {
        return;
    }
    const auto& hooks = effectHooks();
    if (hooks.setCameraFreeView) {
        // A missing cameraFreeView hook counts as off, so the button then asks for the free view
        // to be turned on.
        hooks.setCameraFreeView(!(hooks.cameraFreeView && hooks.cameraFreeView()));
    }
}

bool CameraControl::canEditCameraPoint(const Anchor::AnchorItemParam& record) const
{
    const auto object = record.object.lock();
    const std::size_t points = object ? object->frame.sectionOffsets.size() : 0;
    // Both groups must be editable, because a drag can write to either. An object that is gone
    // counts as having 0 points.
    return position.isEditableAtPoint(record.index, points) && target.isEditableAtPoint(record.index, points);
}

void CameraControl::dragCameraAnchor(Anchor::AnchorItemParam& record)
{
    const auto object = record.object.lock();
    const bool shift = isKeyDown(kShift);
    const bool control = isKeyDown(kControl);
    if (record.values[9] != 0.0f) {
        // The target follows the camera: the whole camera moves.
        if (!object || !canEditCameraPoint(record)) {
            record.cursor = Anchor::AnchorItemParam::cursorNo;
            return;
        }
        Math::Vector4 delta;
        // Control moves the camera along its line to the target: a dy of -10 gives 80 units
        // towards it. With all offsets 0 the direction is +z, the same choice viewDirection makes.
        if (control) {
            Math::Vector4 aim = valuesAt(record, 0);
            if (aim.x == 0.0f && aim.y == 0.0f && aim.z == 0.0f) {
                aim = {0.0f, 0.0f, 1.0f, 0.0f};
            }
            const Math::Vector4 unit = Math::normalize3(aim);
            const float along = static_cast<float>(-record.dy) * kDollyPerPixel;
            delta = {unit.x * along, unit.y * along, unit.z * along, 0.0f};
        } else {
            delta = panOffset(record);
        }
        x.addValueAtSection(*object, record.index, delta.x);
        y.addValueAtSection(*object, record.index, delta.y);
        z.addValueAtSection(*object, record.index, delta.z);
        return;
    }

    Math::Vector4 offsets = valuesAt(record, 0);
    Math::Vector4 aim = valuesAt(record, 3);
    float polar = record.values[6];
    float azimuth = record.values[7];
    float distance = record.values[8];
    if (shift) {
        const Math::Vector4 delta = panOffset(record);
        // Offsets and resolved target shift together but stay separate, since aim may include a
        // layer's position. With a layer at 200 and an offset of 50, a shift of 10 gives offset 60
        // and aim 260; storing aim as the offset would count the layer twice.
        offsets = {offsets.x + delta.x, offsets.y + delta.y, offsets.z + delta.z, 1.0f};
        aim = {aim.x + delta.x, aim.y + delta.y, aim.z + delta.z, 1.0f};
    } else if (control) {
        distance = std::max(kLeastDistance, distance + static_cast<float>(record.dy) * kDollyPerPixel);
    } else {
        azimuth += static_cast<float>(record.dx) * kTurnPerPixel;
        polar = std::clamp(polar + static_cast<float>(record.dy) * kTurnPerPixel, kPolarLeast, kPolarMost);
    }
    // Reverses the angles from createCameraAnchors: polar pi/2, azimuth pi and distance 1024
    // around the origin give (0, 0, -1024).
    const Math::Vector4 eye = {aim.x + distance * std::sin(polar) * std::sin(azimuth),
                               aim.y + distance * std::cos(polar),
                               aim.z + distance * std::sin(polar) * std::cos(azimuth), 1.0f};

    const auto& freeView = effectHooks().cameraFreeView;
    if (freeView && freeView()) {
        auto* edit = System::Singleton<Edit::EditService>::getInstance();
        const auto scene = edit != nullptr ? edit->getCurrentScene() : nullptr;
        if (!scene) {
            return;
        }
        Math::Vector4 seen = aim;
        if (seen.x == eye.x && seen.y == eye.y && seen.z == eye.z) {
            seen.z += 1.0f;
        }
        const Math::Vector4 away = {seen.x - eye.x, seen.y - eye.y, seen.z - eye.z, 0.0f};
        // Only the target given to the scene is pushed out to 256. The record keeps the real aim
        // and distance, so the next drag still turns about the same point.
        if (std::sqrt(Math::dot3(away, away)) < kFreeViewReach) {
            const Math::Vector4 unit = Math::normalize3(away);
            seen = {eye.x + unit.x * kFreeViewReach, eye.y + unit.y * kFreeViewReach,
                    eye.z + unit.z * kFreeViewReach, 1.0f};
        }
        scene->view.cameraPosition = {eye.x, eye.y, eye.z, 1.0f};
        scene->view.cameraTarget = {seen.x, seen.y, seen.z, 1.0f};
    } else {
        if (!object || !canEditCameraPoint(record)) {
            record.cursor = Anchor::AnchorItemParam::cursorNo;
            return;
        }
        x.setValueAtSection(*object, record.index, eye.x);
        y.setValueAtSection(*object, record.index, eye.y);
        z.setValueAtSection(*object, record.index, eye.z);
        // Turning and changing the distance leave the target where it is, so its items are written
        // only for a shift drag.
        if (shift) {
            targetX.setValueAtSection(*object, record.index, offsets.x);
            targetY.setValueAtSection(*object, record.index, offsets.y);
            targetZ.setValueAtSection(*object, record.index, offsets.z);
        }
    }
    // The next event adds its movement to these values, so they must match what was just applied.
    // The early returns above leave them unchanged.
    storeValues(record, 0, offsets);
    storeValues(record, 3, aim);
    record.values[6] = polar;
    record.values[7] = azimuth;
    record.values[8] = distance;
}

}  // namespace Effect
