/*
 * Turns mouse drags and keypad presses on the preview handles into changes of an object's
 * position, size and rotation tracks. A drag is sorted by handle kind, flags and the Alt key, and
 * its changes are written for the point index the handle carries. The record keeps state between
 * calls: its last position gives the next step, and its start value fixes the size a resize began
 * with. The same size item lookup serves dragging, keys and tool tips, so they agree on whose size
 * is edited.
 */
#include "effect/object/MoveEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Singleton.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementLookup.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "render/AnchorControl.h"
#include "render/AnchorItemParam.h"

namespace Effect {

namespace Math = Platform::Math;

namespace {

constexpr std::uint32_t kAlt = Anchor::AnchorItemParam::alt;
constexpr std::uint32_t kAxisX = 0x4;
constexpr std::uint32_t kAxisY = 0x8;
constexpr std::uint32_t kAxisZ = 0x10;
// This and the next three repeat the values of rotatingEdge, ownSizeFlags, snapFlag and
// snapTogetherFlag in MoveEffect, which the handles are created with; a change to one side needs
// the same change on the other.
constexpr std::uint32_t kTurningFrame = 0x100000;
constexpr std::uint32_t kSizable = 0x200000;
constexpr std::uint32_t kSnaps = 0x2000000;
constexpr std::uint32_t kSnapsTogether = 0x4000000;
constexpr std::uint32_t kCameraHandle = 0x40000000;
constexpr std::int32_t kKindAxis = 4;
constexpr std::int32_t kKindEdge = 6;
constexpr int kShift = 16;
// Numeric keypad virtual keys.
constexpr int kPad2 = 98;
constexpr int kPad4 = 100;
constexpr int kPad6 = 102;
constexpr int kPad8 = 104;
constexpr int kPadMultiply = 106;
constexpr int kPadAdd = 107;
constexpr int kPadSubtract = 109;
constexpr int kPadDivide = 111;
// A resize never takes the dragged edge nearer than this to the fixed one.
constexpr float kResizeFloor = 16.0f;
// Degrees in one radian: a turn of 0.5 becomes about 28.6 degrees on the rotation track.
constexpr double kRadianToDegree = 57.295776;

// The "Edit" settings the drags read; their defaults without an edit service.
struct DragSettings {
    std::int32_t snap = 1;
    std::int32_t moveDelta = 1;
    std::int32_t zoomDelta = 1;
    std::int32_t rotateDelta = 1;
};

DragSettings dragSettings()
{
    const auto* edit = System::Singleton<Edit::EditService>::getInstance();
    if (edit == nullptr) {
        return {};
    }
    // The values are matched to the fields of DragSettings by position, so the order here must
    // follow the order there.
    return {edit->settings.anchorObjectMoveSnap, edit->settings.mediaMoveDelta, edit->settings.mediaZoomDelta,
            edit->settings.mediaRotateDelta};
}

Math::Vector4 add(const Math::Vector4& a, const Math::Vector4& b)
{
    // Keeps w of the first operand, so a point stays a point when an offset is added; differences
    // and scaled vectors below get w 0.
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}

Math::Vector4 subtract(const Math::Vector4& a, const Math::Vector4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

Math::Vector4 scaled(const Math::Vector4& v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor, 0.0f};
}

float length3(const Math::Vector4& v)
{
    return std::sqrt(Math::dot3(v, v));
}

// For an edge handle, values 0 to 2 hold the fixed edge and values 3 to 5 the centre offset.
Math::Vector4 valuesAt(const Anchor::AnchorItemParam& record, std::size_t first)
{
    return {record.values[first], record.values[first + 1], record.values[first + 2], 0.0f};
}

// The scale of a resize: how far the dragged edge lies from the fixed one against where it began.
float resizeRatio(const Math::Vector4& begin, const Math::Vector4& now)
{
    // A drag past the fixed edge makes the dot product negative and is held at the floor, so the
    // size cannot flip. An edge that began 100 away gives 1.5 at 150 and 0.16 at the floor. The
    // floor under the divisor also prevents a division by zero.
    const float reach = length3(now);
    const float moved = Math::dot3(now, begin) > 0.0f && reach > kResizeFloor ? reach : kResizeFloor;
    return moved / std::max(length3(begin), kResizeFloor);
}

// The object's position for a resize of ratio r: the fixed edge a, the edge's start b from a,
// and the handle's centre offset scale with it.
Math::Vector4 resizedPosition(const Anchor::AnchorItemParam& record, float r)
{
    const Math::Vector4 a = valuesAt(record, 0);
    const Math::Vector4 b = subtract(record.point, a);
    // The centre lies halfway between the edges. With the fixed edge at x -50, the dragged one
    // starting at 50 and no offset, a ratio of 1 gives 0 and a ratio of 1.5 gives 25.
    return add(add(a, scaled(b, 0.5f * r)), scaled(valuesAt(record, 3), r));
}

}  // namespace

// Looks at the input's items just when this effect is an output and the object's first effect is
// an input; the first match wins. The pointer is not owned by the caller and may be null when
// sizeItem is.
EffectItemNumber* MoveEffect::getSizeItem(const Edit::Object& object) const
{
    if (kind == EffectKind::Output && !object.effects.list.empty()) {
        const EffectBase& input = *object.effects.list.front();
        if (input.kind == EffectKind::Input) {
            for (EffectItem* item : input.items) {
                auto* number = dynamic_cast<EffectItemNumber*>(item);
                if (number != nullptr && number->name == L"サイズ" &&
                    number->movement == MovementLookup::getNoMove()) {
                    return number;
                }
            }
        }
    }
    return sizeItem;
}

void MoveEffect::dragAnchor(Anchor::AnchorItemParam& record)
{
    const auto object = record.object.lock();
    if (!object) {
        return;
    }
    // Saved before the record is overwritten, as the steps below add the difference between two
    // calls.
    const Math::Vector4 previous = record.position;
    const Math::Vector4 p = record.mousePoint();
    record.position = p;
    const std::int32_t index = record.index;
    const bool alt = (record.flags & kAlt) != 0;

    if (record.kind == kKindEdge) {
        if (alt && (record.flags & kTurningFrame) != 0) {
            if (rotationItem == nullptr) {
                return;
            }
            // The angle the mouse turned about the object's centre on the screen.
            const Math::Vector4 centre = resizedPosition(record, 1.0f);
            // The mouse movement is added to the handle's screen position, and the centre is
            // subtracted, to get the arm from the centre to the mouse that turnAbout measures.
            const Math::Vector4 s = Anchor::AnchorItemParam::projectToScreen(centre, record.view);
            const Math::Vector4 handle = Anchor::AnchorItemParam::projectToScreen(record.point, record.view);
            double angle = record.turnAbout(handle.x + record.mouseX - s.x, handle.y + record.mouseY - s.y);
            if ((record.flags & kAxisZ) != 0) {
                angle = -angle;
            }
            rotationItem->addValueAtSection(*object, index, angle * kRadianToDegree);
            showItemToolTip(*rotationItem, record);
            return;
        }
        EffectItemNumber* size = getSizeItem(*object);
        if (size == nullptr || size->points.empty()) {
            return;
        }
        // Taken once per record. Each later size is the whole ratio times this value, so steps do
        // not build on each other: a start of 100 at ratio 1.5 gives 150 however many calls led
        // there. An index without a point falls back to the first value.
        if (!record.startValue) {
            const std::int32_t point = size->sectionPoint(object->frame.sectionOffsets, index);
            record.startValue = size->getPointValueDouble(point < 0 ? 0 : point);
        }
        const Math::Vector4 a = valuesAt(record, 0);
        const Math::Vector4 b = subtract(record.point, a);
        const float before = resizeRatio(b, subtract(previous, a));
        const float r = resizeRatio(b, subtract(p, a));
        size->setValueAtSection(*object, index, r * *record.startValue);
        if (positionGroup != nullptr && positionGroup->members.size() >= 3) {
            // Position tracks are added to, not set, so just the shift since the previous mouse
            // point is written. It keeps the opposite edge in place while the size changes.
            const Math::Vector4 moved = subtract(resizedPosition(record, r), resizedPosition(record, before));
            positionGroup->members[0]->addValueAtSection(*object, index, moved.x);
            positionGroup->members[1]->addValueAtSection(*object, index, moved.y);
            positionGroup->members[2]->addValueAtSection(*object, index, moved.z);
        }
        showItemToolTip(*size, record);
        return;
    }

    const Math::Vector4 delta = subtract(p, previous);
    if (positionGroup == nullptr) {
        return;
    }
    const auto& position = positionGroup->members;
    if (record.kind == kKindAxis) {
        // On an axis handle the first value is a factor for the movement, not a coordinate as on
        // an edge.
        const double factor = record.values[0];
        const std::uint32_t axes[3] = {kAxisX, kAxisY, kAxisZ};
        const float moved[3] = {delta.x, delta.y, delta.z};
        for (std::size_t i = 0; i < std::min<std::size_t>(position.size(), 3); ++i) {
            if ((record.flags & axes[i]) != 0) {
                position[i]->addValueAtSection(*object, index, factor * moved[i]);
            }
        }
        return;
    }

    if (alt && (record.flags & kSizable) != 0) {
        EffectItemNumber* size = getSizeItem(*object);
        if (size == nullptr || size->points.empty()) {
            return;
        }
        const std::int32_t point = size->sectionPoint(object->frame.sectionOffsets, index);
        if (point >= 0) {
            const double value = size->getPointValueDouble(point);
            // Each unit of upward mouse movement enlarges by 0.2 percent: dy of -10 takes 100 to
            // about 102.02. Upward moves gain at least one step of 1 / scale, so 2 with a scale of
            // 10 goes to 2.1 rather than 2.004. The result is never set below 1.
            double zoomed = value * std::pow(1.002, -static_cast<double>(record.dy));
            if (record.dy < 0) {
                zoomed = std::max(zoomed, value + 1.0 / size->scale);
            }
            size->setValueAt(std::max(zoomed, 1.0), point);
        }
        showItemToolTip(*size, record);
        return;
    }

    Math::Vector4 target = p;
    if (dragSettings().snap != 0 && (record.flags & kSnaps) != 0 && record.control != nullptr) {
        target = add(target, record.control->snap(object.get(), (record.flags & kSnapsTogether) != 0,
                                                  subtract(p, record.point)));
        // Shift keeps the snap only along the axis the mouse mainly moves on.
        if (isKeyDown(kShift) && (record.flags & kCameraHandle) == 0) {
            if (std::abs(record.mouseX) < std::abs(record.mouseY)) {
                target.x = p.x;
            } else {
                target.y = p.y;
            }
        }
    }
    // Stores the snapped point, so the next call measures X and Y from where the object was put
    // and not from the mouse.
    record.position = target;
    if (position.size() >= 3) {
        position[0]->addValueAtSection(*object, index, target.x - previous.x);
        position[1]->addValueAtSection(*object, index, target.y - previous.y);
        position[2]->addValueAtSection(*object, index, delta.z);
    }
}

// The item stays null for other keys and for tracks that are absent, and then the key is reported
// as not handled. Key 2 raises Y and key 8 lowers it.
bool MoveEffect::keyAnchor(Anchor::AnchorItemParam& record)
{
    const auto object = record.object.lock();
    if (!object) {
        return false;
    }
    const DragSettings settings = dragSettings();
    EffectItemNumber* item = nullptr;
    double change = 0.0;
    const bool movable = positionGroup != nullptr && positionGroup->members.size() >= 2;
    switch (record.key) {
    case kPad2:
    case kPad8:
        item = movable ? positionGroup->members[1] : nullptr;
        change = record.key == kPad2 ? settings.moveDelta : -settings.moveDelta;
        break;
    case kPad4:
    case kPad6:
        item = movable ? positionGroup->members[0] : nullptr;
        change = record.key == kPad6 ? settings.moveDelta : -settings.moveDelta;
        break;
    case kPadAdd:
    case kPadSubtract:
        item = getSizeItem(*object);
        change = record.key == kPadAdd ? settings.zoomDelta : -settings.zoomDelta;
        break;
    case kPadMultiply:
    case kPadDivide:
        item = rotationItem;
        change = record.key == kPadMultiply ? settings.rotateDelta : -settings.rotateDelta;
        break;
    default:
        break;
    }
    return item != nullptr && item->addValueAtSection(*object, record.index, change);
}

void MoveEffect::anchorCommand(Anchor::AnchorItemParam& record)
{
    AnchorEffectBase::anchorCommand(record);
    const auto object = record.object.lock();
    // Both bits must be set. This is tested before resizing because a turning edge held with Alt
    // would also match the edge test below.
    if ((record.flags & (kTurningFrame | kAlt)) == (kTurningFrame | kAlt)) {
        record.cursor = Anchor::AnchorItemParam::cursorRotate;
        if (rotationItem != nullptr) {
            showItemToolTip(*rotationItem, record);
        }
    } else if ((record.flags & (kSizable | kAlt)) == (kSizable | kAlt) || record.kind == kKindEdge) {
        record.cursor = Anchor::AnchorItemParam::cursorResize;
        // If the object is gone, the cursor still changes but no size is shown.
        if (EffectItemNumber* size = object ? getSizeItem(*object) : nullptr) {
            showItemToolTip(*size, record);
        }
    }
}

}  // namespace Effect
