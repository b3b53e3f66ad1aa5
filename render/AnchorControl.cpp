/*
 * Turns mouse and key input on the preview's handles into events for the effects that own them.
 * Each layout rebuilds the handle list, the pickable pointers into it and the snap positions, then
 * finds the hovered handle again. Hovering picks a handle, a press turns it, or the handles of the
 * selected objects, into drag records, and drag steps pass offsets to the effects until the drag
 * ends. The drag runs inside one undo group, opened at the press and committed at the end, so it
 * becomes at most one undo step.
 */
#include "render/AnchorControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace Anchor {

namespace {

// Snap distance in preview pixels; snap() converts it to the -1 to 1 range of the frame.
constexpr float kSnapPixels = 8.0f;
constexpr std::uint32_t kAnchorSnapFlags = 0x2000000 | 0x4000000;

Edit::EditService* anchorEditService()
{
    return System::Singleton<Edit::EditService>::getInstance();
}

// The raw pointer keeps no scene alive, so use it at once and do not store it.
const Edit::Scene* anchorScene()
{
    const Edit::EditService* edit = anchorEditService();
    return edit != nullptr ? edit->getCurrentScene().get() : nullptr;
}

bool anchorIsSelected(const Edit::Scene* scene, const Edit::Object* object)
{
    if (scene == nullptr || object == nullptr) {
        return false;
    }
    const auto& selected = scene->view.selection.objects;
    return std::any_of(selected.begin(), selected.end(), [&](const auto& entry) { return entry.get() == object; });
}

// The order of arguments matters: a null a matches anything, while a null b matches only a null a.
// Otherwise the names must be equal byte for byte.
bool anchorSameShared(const std::shared_ptr<SharedAnchor>& a, const std::shared_ptr<SharedAnchor>& b)
{
    if (!a) {
        return true;
    }
    return b && a->name.size() == b->name.size() && std::memcmp(a->name.data(), b->name.data(), a->name.size()) == 0;
}

}  // namespace

AnchorControl::~AnchorControl() = default;

// dragKey hands these codes to the dragged effects as event 5; other codes leave the key to the
// arrow handling.
bool AnchorControl::isDragKeyCode(std::int32_t code)
{
    switch (code) {
    case 98:
    case 100:
    case 102:
    case 104:
    case 106:
    case 107:
    case 109:
    case 111:
        return true;
    default:
        return false;
    }
}

void AnchorControl::beginCapture(std::int32_t) {}

void AnchorControl::hideDragToolTip() {}

void* AnchorControl::clickTarget()
{
    return nullptr;
}

// Must run whenever the handles change, as picking, hovering and snapping work on what it leaves
// behind. The pointer lists are emptied first because laying out the anchors can replace the items
// they point to.
void AnchorControl::layoutItems(const FrameRect& frame, float canvasWidth)
{
    frameRect = frame;
    pickable.clear();
    objects.clear();
    // At least 1, so a collapsed frame still has a usable size: a width of 640.4 gives 640, a
    // width of 0 gives 1.
    previewWidth = std::max(1, static_cast<std::int32_t>(std::lround(frame.right - frame.left)));
    previewHeight = std::max(1, static_cast<std::int32_t>(std::lround(frame.bottom - frame.top)));
    if (const Edit::Scene* scene = anchorScene()) {
        sceneWidth = static_cast<float>(scene->width);
        sceneHeight = static_cast<float>(scene->height);
    }
    anchors.layout(frame, canvasWidth);
    // The list is not resized from here on: the pointers stay valid until the next list.
    for (AnchorItem& item : const_cast<std::vector<AnchorItem>&>(anchors.getItems())) {
        // A handle whose effect is gone cannot be picked, as there is nothing to receive its
        // events.
        if (item.effect.lock()) {
            pickable.push_back(&item);
        }
        // The address serves only to compare identity and is not dereferenced, so it may outlive
        // the object.
        const Edit::Object* object = item.object.lock().get();
        // A w of 0 has no position on screen and would divide by zero. With x 0.5 and w 2 the snap
        // position is 0.25.
        if ((item.flags & kAnchorSnapFlags) != 0 && item.kind == 2 && item.screen.w != 0.0f) {
            objects.push_back({object, item.screen.x / item.screen.w, item.screen.y / item.screen.w});
        }
        // Grid and guide lines offer their ends: a line snaps the axis it crosses.
        if ((item.flags & AnchorItem::snapTargetFlag) != 0) {
            for (const NdcPoint& point : item.snapPoints) {
                objects.push_back({object, point.x, point.y});
            }
        }
    }
    // Two opposite corners offer all four frame edges, because snap treats x and y separately.
    // Their null object keeps them from ever being marked as moving.
    objects.push_back({nullptr, 1.0f, 1.0f});
    objects.push_back({nullptr, -1.0f, -1.0f});
    // The positions are new, so a drag in progress has to mark its objects again.
    markMoving();
    if (hovered.item == nullptr) {
        return;
    }
    // The old item pointer may dangle now, so the handle is found again by its effect, point,
    // flags and shared name. If it is gone the hover is cleared instead of kept.
    const auto effect = hovered.effect.lock();
    for (AnchorItem* item : pickable) {
        if (effect && item->effect.lock() == effect && item->point == hovered.index && item->flags == hovered.flags &&
            anchorSameShared(hovered.shared, item->shared)) {
            hovered.item = item;
            return;
        }
    }
    hovered = {};
}

bool AnchorControl::isFocus(const AnchorItem& item) const
{
    const Edit::Scene* scene = anchorScene();
    const auto object = item.object.lock();
    return scene != nullptr && object && scene->view.focusObject == object;
}

AnchorItem* AnchorControl::pick(float x, float y) const
{
    const Edit::EditService* edit = anchorEditService();
    // With this setting on, a handle of the focused object wins over all others under the cursor,
    // whatever their kind or distance.
    const bool focusFirst = edit != nullptr && edit->settings.prioritizeFocusObjectAnchor != 0;
    struct Candidate {
        AnchorItem* item;
        bool focus;
        float distance;
    };
    std::vector<Candidate> candidates;
    for (AnchorItem* item : pickable) {
        if ((item->flags & AnchorItem::neverPickedFlag) != 0 || !item->hitTest(x, y)) {
            continue;
        }
        const float dx = x - item->centre.x;
        const float dy = y - item->centre.y;
        // Squared distance plus a penalty for wide handles: a point 3 and 4 away from the centre
        // with spread 5 scores 9 + 16 + 10 = 35.
        candidates.push_back({item, isFocus(*item), dx * dx + dy * dy + 2.0f * item->spread});
    }
    // Without focus priority the lower kind wins, then the lower score. Focus only breaks a tie in
    // both, and the lower point index settles the rest.
    const auto before = [focusFirst](const Candidate& a, const Candidate& b) {
        if (focusFirst && a.focus != b.focus) {
            return a.focus;
        }
        if (a.item->kind != b.item->kind) {
            return a.item->kind < b.item->kind;
        }
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        if (a.focus != b.focus) {
            return a.focus;
        }
        return a.item->point < b.item->point;
    };
    // For an empty list min_element returns end, which becomes null.
    const auto best = std::min_element(candidates.begin(), candidates.end(), before);
    return best != candidates.end() ? best->item : nullptr;
}

AnchorItem* AnchorControl::findCameraView() const
{
    for (AnchorItem* item : pickable) {
        if (item->kind == 15) {
            return item;
        }
    }
    return nullptr;
}

AnchorItem* AnchorControl::findItemOfDrag(const AnchorItemParam& record) const
{
    const auto object = record.object.lock();
    const auto effect = record.effect.lock();
    for (AnchorItem* item : pickable) {
        if (item->object.lock() == object && item->effect.lock() == effect && item->point == record.index &&
            item->flags == record.flags) {
            return item;
        }
    }
    return nullptr;
}

// Returns whether the hover changed. Besides the pointer it keeps the handle's effect, shared
// data, point and flags, by which layoutItems finds the handle again after a rebuild.
bool AnchorControl::hoverAt(float x, float y)
{
    AnchorItem* item = pick(x, y);
    if (item == hovered.item) {
        return false;
    }
    if (item == nullptr) {
        hovered = {};
    } else {
        hovered = {item, item->effect, item->shared, item->point, item->flags};
    }
    return true;
}

bool AnchorControl::clearHover()
{
    if (hovered.item == nullptr) {
        return false;
    }
    hovered = {};
    return true;
}

// The shared data is not filled in; startPress adds it to records that go into the drag list.
AnchorItemParam AnchorControl::makeRecord(const AnchorItem& item, std::int32_t event, bool alt)
{
    AnchorItemParam record;
    record.control = this;
    record.object = item.object;
    record.effect = item.effect;
    record.index = item.point;
    record.kind = item.kind;
    record.flags = item.flags | (alt ? AnchorItemParam::alt : 0u);
    record.event = event;
    // Clip space to canvas pixels, after the handle's own matrix.
    Platform::Math::Matrix pixels = Platform::Math::identity();
    // Maps -1 to 1 onto the frame and flips y, which points up in clip space and down on the
    // canvas. For a 640 by 360 frame at the origin, (1, 1) becomes (640, 0).
    pixels.m[0][0] = frameRect.halfWidth();
    pixels.m[1][1] = -frameRect.halfHeight();
    pixels.m[3][0] = frameRect.centreX();
    pixels.m[3][1] = frameRect.centreY();
    record.view = Platform::Math::multiply(item.matrix, pixels);
    record.point = item.start;
    record.position = item.current;
    record.values = item.values;
    return record;
}

// Call it after beginGroup, which clears the pending records, and before the first drag event, so
// that the snapshot holds the untouched values.
void AnchorControl::recordForUndo(const AnchorItem& item)
{
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    const auto effect = item.effect.lock();
    if (undo == nullptr || !effect) {
        return;
    }
    undo->pushEffectUpdate(effect);
    // A resize through the output changes the size the input keeps.
    const auto object = item.object.lock();
    // The first effect gets its own record, unless the output is itself the first one and is
    // already recorded.
    if ((item.flags & AnchorItem::sizeFlag) != 0 && effect->kind == Effect::EffectKind::Output && object &&
        !object->effects.list.empty() && object->effects.list.front() != effect) {
        undo->pushEffectUpdate(object->effects.list.front());
    }
}

// Run after each change to drags or objects. snap reads the marks to tell what travels with the
// drag from what stays put as a target.
void AnchorControl::markMoving()
{
    for (ObjectPosition& position : objects) {
        position.moving = false;
        for (const AnchorItemParam& record : drags) {
            const auto object = record.object.lock();
            if (position.object != nullptr && object.get() == position.object) {
                position.moving = true;
            }
        }
    }
}

void AnchorControl::leftPress(bool doubleClick, const Modifiers& modifiers)
{
    AnchorItem* item = hovered.item;
    // Control on a single point's handle presses the whole-object handle of the same object and
    // effect instead. If there is none, or the point index lies above lastSectionIndex, the press
    // counts as hitting nothing.
    if (item != nullptr && modifiers.control && item->point != AnchorItem::wholeObject) {
        AnchorItem* whole = nullptr;
        if (item->point <= AnchorItem::lastSectionIndex) {
            const auto object = item->object.lock();
            const auto effect = item->effect.lock();
            for (AnchorItem* candidate : pickable) {
                if (candidate->point == AnchorItem::wholeObject && candidate->object.lock() == object &&
                    candidate->effect.lock() == effect) {
                    whole = candidate;
                    break;
                }
            }
        }
        item = whole;
    }
    if (item != nullptr) {
        startPress(*item, true, doubleClick, modifiers);
        return;
    }
    // A double click on nothing focuses the object of the camera view; a single click there does
    // nothing.
    if (doubleClick) {
        if (AnchorItem* camera = findCameraView()) {
            if (Edit::EditService* edit = anchorEditService()) {
                edit->setFocusObject(camera->object.lock());
            }
        }
    }
}

void AnchorControl::rightPress(const Modifiers& modifiers)
{
    // A right press ignores the hovered handle and drags the camera view. Without one it only
    // captures the mouse, and dragState stays 0.
    if (AnchorItem* camera = findCameraView()) {
        startPress(*camera, false, false, modifiers);
    } else {
        beginCapture(0);
    }
}

// Sends the press events, then sets up the drag. Event 2 is a press, 3 a double click, 1 a left
// drag, 4 a right drag and 5 a key during a drag. dragState is 1 for a left drag and 2 for a right
// one.
void AnchorControl::startPress(AnchorItem& item, bool left, bool doubleClick, const Modifiers& modifiers)
{
    // A second button pressed during a drag must not open a new undo group, which would discard
    // the snapshots of the first.
    if (dragState != 0) {
        return;
    }
    const auto effect = item.effect.lock();
    if (!effect) {
        return;
    }
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    if (!left) {
        drags.push_back(makeRecord(item, 4, modifiers.alt));
        drags.back().shared = item.shared;
        beginCapture(cursorMove);
        dragState = 2;
        if (undo != nullptr) {
            undo->beginGroup();
        }
        recordForUndo(item);
        return;
    }
    AnchorItemParam record = makeRecord(item, 2, modifiers.alt);
    // Such a handle gets its press event and nothing more: no focus, selection, capture or undo
    // group.
    if ((item.flags & AnchorItem::clickOnlyFlag) != 0) {
        effect->anchorEvent(record, 0);
        return;
    }
    Edit::EditService* edit = anchorEditService();
    const auto object = item.object.lock();
    if (!modifiers.control && edit != nullptr && object) {
        const bool singleClickFocus = edit->settings.singleClickFocusAnchorObject != 0;
        // With the setting on a single click moves the focus, with it off a double click does; the
        // other kind of click leaves the focus alone.
        if (doubleClick != singleClickFocus) {
            edit->setFocusObject(object);
        }
    }
    if (doubleClick) {
        record.event = 3;
        // An effect that answers true has handled the double click, so no drag starts; otherwise
        // the press goes on as a drag.
        if (effect->anchorEvent(record, 0)) {
            return;
        }
    } else {
        if ((item.flags & AnchorItem::objectHandleFlag) != 0 && edit != nullptr && object) {
            edit->setPendingDeselectObject(object);
            edit->selectObjectByClick(clickTarget(), object, edit->settings.clickAnchorObjectSelectGroup != 0);
        }
        record.event = 2;
        effect->anchorEvent(record, 0);
    }
    // A nonzero cursor in the record after the event takes precedence over the usual drag cursor.
    beginCapture(record.cursor != 0 ? record.cursor : cursorDrag);
    // Read after selectObjectByClick, so the test below sees the selection as this click left it.
    const Edit::Scene* scene = anchorScene();
    const bool nothingSelected = scene == nullptr || scene->view.selection.objects.empty();
    // Only an object handle drags the whole selection; any other handle moves alone.
    if (nothingSelected || (item.flags & AnchorItem::objectHandleFlag) == 0) {
        record.event = 1;
        record.shared = item.shared;
        record.cursor = 0;
        drags.push_back(std::move(record));
        dragState = 1;
        if (undo != nullptr) {
            undo->beginGroup();
        }
        recordForUndo(item);
        markMoving();
        return;
    }
    // Collects the whole-object handles of the selected objects, so one drag moves them together
    // and their records share one undo group.
    std::vector<AnchorItem*> moved;
    for (AnchorItem* candidate : pickable) {
        if (candidate->point == AnchorItem::wholeObject && (candidate->flags & AnchorItem::objectHandleFlag) != 0 &&
            anchorIsSelected(scene, candidate->object.lock().get())) {
            moved.push_back(candidate);
        }
    }
    if (moved.empty()) {
        return;
    }
    dragState = 1;
    if (undo != nullptr) {
        undo->beginGroup();
    }
    for (AnchorItem* handle : moved) {
        drags.push_back(makeRecord(*handle, 1, modifiers.alt));
        drags.back().shared = handle->shared;
        recordForUndo(*handle);
    }
    markMoving();
}

// ox and oy are totals since the press, not steps. Each record remembers the total it last saw and
// passes on the difference: a total of 10 followed by 14 gives dx 4.
void AnchorControl::dragStep(std::int32_t ox, std::int32_t oy, bool shift)
{
    if (dragState == 0) {
        return;
    }
    // Stored before the shift lock, so records with the raw flag and later arrow keys work from
    // the free offset.
    dragX = ox;
    dragY = oy;
    // Shift keeps the longer axis: (12, 5) becomes (12, 0), and a tie such as (7, 7) keeps x. When
    // shift is released, the held-back 5 arrives as dy in the next step.
    if (shift) {
        if (std::abs(ox) < std::abs(oy)) {
            ox = 0;
        } else {
            oy = 0;
        }
    }
    Edit::EditService* edit = anchorEditService();
    if (edit == nullptr || drags.empty()) {
        return;
    }
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.itemValuesChanged = true;
    section.timePanelChanged = true;
    section.colorPanelChanged = true;
    section.objectChanged = true;
    section.eventObject = drags.front().object.lock();
    for (AnchorItemParam& record : drags) {
        const bool raw = (record.flags & AnchorItem::rawOffsetFlag) != 0;
        const std::int32_t x = raw ? dragX : ox;
        const std::int32_t y = raw ? dragY : oy;
        record.dx = x - record.mouseX;
        record.dy = y - record.mouseY;
        record.mouseX = x;
        record.mouseY = y;
        if (const auto effect = record.effect.lock()) {
            effect->anchorEvent(record, 0);
        }
    }
}

// Returns true when the key was used by the drag. An arrow key changes the stored offset by one
// pixel and runs a normal step, so shift locks the axis here too.
bool AnchorControl::dragKey(std::int32_t key, std::int32_t code, bool shift)
{
    if (dragState == 0) {
        return false;
    }
    if (isDragKeyCode(code)) {
        Edit::EditService* edit = anchorEditService();
        if (edit == nullptr) {
            return true;
        }
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.itemValuesChanged = true;
        section.timePanelChanged = true;
        section.colorPanelChanged = true;
        section.objectChanged = true;
        section.eventObject = drags.empty() ? nullptr : drags.front().object.lock();
        for (const AnchorItemParam& record : drags) {
            // Works on a copy, so the stored record keeps its drag event for the next step.
            AnchorItemParam copy = record;
            copy.event = 5;
            copy.key = code;
            if (const auto effect = copy.effect.lock()) {
                effect->anchorEvent(copy, 0);
            }
        }
        return true;
    }
    switch (key) {
    case keyLeft:
        --dragX;
        break;
    case keyUp:
        --dragY;
        break;
    case keyRight:
        ++dragX;
        break;
    case keyDown:
        ++dragY;
        break;
    default:
        return false;
    }
    dragStep(dragX, dragY, shift);
    return true;
}

// The drag state is reset before commit, so listeners called from there find no drag in progress.
// Commit drops the records whose effect did not change.
void AnchorControl::endDrag()
{
    if (dragState == 0) {
        return;
    }
    drags.clear();
    dragState = 0;
    // With drags empty this clears the moving marks of all positions.
    markMoving();
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->commit();
    }
    hideDragToolTip();
}

// Returns the correction to add to the planned move, in scene units, or 0 on an axis with nothing
// in reach. With together set, each moving position may snap; otherwise only those of the dragged
// object.
Platform::Math::Vector4 AnchorControl::snap(const Edit::Object* dragged, bool together,
                                            const Platform::Math::Vector4& moved) const
{
    const float halfWidth = sceneWidth * 0.5f;
    const float halfHeight = sceneHeight * 0.5f;
    // Dividing by half the preview size makes the reach independent of the scene: in a preview 800
    // wide it is 8 / 400 = 0.02.
    const float reachX = kSnapPixels / std::max(static_cast<float>(previewWidth) * 0.5f, 1.0f);
    const float reachY = kSnapPixels / std::max(static_cast<float>(previewHeight) * 0.5f, 1.0f);
    // Scene units to the -1 to 1 range: in a scene 1920 wide a move of 96 is 96 / 960 = 0.1. y
    // changes sign because it points down in the scene, and a size of 0 gives no shift.
    const float shiftX = halfWidth != 0.0f ? moved.x / halfWidth : 0.0f;
    const float shiftY = halfHeight != 0.0f ? -moved.y / halfHeight : 0.0f;
    auto isCandidate = [&](const ObjectPosition& entry) {
        return together ? entry.moving : entry.object == dragged;
    };
    float correctX = 0.0f;
    float correctY = 0.0f;
    for (const ObjectPosition& candidate : objects) {
        if (!isCandidate(candidate)) {
            continue;
        }
        const float x = candidate.x + shiftX;
        const float y = candidate.y + shiftY;
        for (const ObjectPosition& target : objects) {
            // Whatever moves along is no target, or the drag would snap to itself.
            if (target.object == dragged || target.moving) {
                continue;
            }
            // Later matches replace earlier ones.
            if (std::fabs(target.x - x) < reachX) {
                correctX = target.x - x;
            }
            if (std::fabs(target.y - y) < reachY) {
                correctY = target.y - y;
            }
        }
    }
    // Back to scene units with y flipped again: a correction of 0.01 in a scene 1920 wide is 9.6.
    return {correctX * halfWidth, -correctY * halfHeight, 0.0f, 0.0f};
}

}  // namespace Anchor
