/*
 * Handles the object area of the timeline: it finds what lies under the mouse, shows it as hovered
 * and turns presses into focus, selection and drags. findObjectAt picks the object and
 * hitTestObject the part of it; onMouseMove keeps both in the hover record, and onLButtonDown
 * refreshes that record and derives the drag mode from it. onMouseDrag then acts by mode, and
 * endInteraction closes the gesture when capture ends or Ctrl goes up. The selection and focus
 * belong to the scene's view, and changes to them are announced through the event service, which
 * also brings this control its repaints.
 */
#include "panel/timeline/EditLayerObjectControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/EventService.h"
#include "core/Singleton.h"
#include "effect/EffectBase.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleBrushSet.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerHeaderControl.h"
#include "panel/timeline/TimeGaugeControl.h"
#include "panel/timeline/TimelineGeometry.h"
#include "core/SettingService.h"
#include "platform/ui/VirtualKey.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr int kShiftKey = 16;
constexpr int kControlKey = 17;
constexpr int kAltKey = 18;
// Reach in pixels to either side of the mouse when looking for objects, edges and section points.
constexpr std::int32_t kNear = 8;

Edit::EditService& edit()
{
    return *System::Singleton<Edit::EditService>::getInstance();
}

Event::EventService* events()
{
    return System::Singleton<Event::EventService>::getInstance();
}

bool keyDown(int key)
{
    return Platform::Ui::isKeyDown(key);
}

// A layer whose entry has no layer object counts as unlocked.
bool isLocked(const Edit::Scene& scene, std::int32_t layer)
{
    const auto& entry = scene.layers.getEntry(layer);
    return entry.layer && entry.layer->lock;
}

}  // namespace

void EditLayerObjectControl::HoverRecord::clear()
{
    if (!object) {
        return;
    }
    // The layer is read before the object is let go, and the record is emptied before the
    // callback, so the repaint no longer finds a hovered object. With nothing hovered there is no
    // callback and no repaint.
    const std::int32_t layer = object->layer;
    object.reset();
    zone = Zone::Body;
    point = -1;
    if (onChange) {
        onChange(layer);
    }
}

void EditLayerObjectControl::FocusRecord::assign(const std::shared_ptr<Edit::Object>& focus)
{
    if (focus == object) {
        return;
    }
    const std::int32_t oldLayer = object ? object->layer : -1;
    object = focus;
    // A section index belongs to one object, so it is dropped with the old focus; the section
    // listener sets the new one. The record is updated before the callbacks, and a focus change
    // within one layer repaints that row once, not twice.
    sectionIndex = -1;
    if (onChange) {
        if (oldLayer >= 0) {
            onChange(oldLayer);
        }
        if (object && object->layer >= 0 && object->layer != oldLayer) {
            onChange(object->layer);
        }
    }
}

EditLayerObjectControl::EditLayerObjectControl(EditComponent& owner, Window::WindowControl* parent)
    : WindowControlRenderTarget(parent, owner.headerWidth, 0, 0, 0), owner(owner)
{
    acceptWheel = 1;
    acceptRightButton = 1;
    acceptContextMenu = 1;
    acceptDrop = 1;
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        const auto& value = settings->style.getSection("Layout").findValue("LayerSectionSize");
        try {
            // An empty setting gives 6, a negative one is raised to 0, and text that is not a
            // number falls back to 6 through the catch.
            sectionSize = value.text.empty() ? 6 : std::max(value.toInt(), 0);
        } catch (const std::exception&) {
            sectionSize = 6;
        }
    }
    connectEvents();
}

// Event listeners and the hold key refer to this object by pointer and have to be withdrawn before
// it goes away.
EditLayerObjectControl::~EditLayerObjectControl()
{
    if (auto* service = events()) {
        service->removeListeners(this);
    }
    if (mouseCursor != nullptr && mouseCursor->getHoldKeyTarget() == this) {
        mouseCursor->setHoldKey(nullptr, 0);
    }
}

// Turns a point number into an absolute frame. For an object from 100 to 199 with offsets 30 and
// 60, point 0 is 100, point 1 is 130, point 2 is 160 and point 3 is 200. The last is one past the
// end frame, so the difference of two neighbouring points is the length of the section between
// them.
std::int32_t EditLayerObjectControl::pointFrame(const Edit::Object& object, std::int32_t point)
{
    const auto& frame = object.frame;
    if (point <= 0) {
        return frame.start;
    }
    if (std::size_t(point) > frame.sectionOffsets.size()) {
        return frame.end + 1;
    }
    return frame.start + frame.sectionOffsets[std::size_t(point - 1)];
}

// Needs a current scene, as the pointer is dereferenced unchecked. connectEvents, which runs
// during construction, therefore tests for one before it reads the focus.
Edit::Scene& EditLayerObjectControl::scene() const
{
    return *edit().getCurrentScene();
}

void EditLayerObjectControl::connectEvents()
{
    hover.onChange = [this](std::int32_t layer) { drawLayer(layer); };
    focus.onChange = [this](std::int32_t layer) { drawLayer(layer); };
    if (auto* editService = System::Singleton<Edit::EditService>::getInstance();
        editService != nullptr && editService->getCurrentScene()) {
        // Assigned directly instead of through assign, so that no row is painted while the control
        // is still being constructed.
        focus.object = editService->getCurrentScene()->view.focusObject;
    }
    auto* service = events();
    if (service == nullptr) {
        return;
    }
    service->focusObjectListeners.subscribe(this,
                                            [this](const std::shared_ptr<Edit::Object>& object) { focus.assign(object); });
    service->sectionRefreshListeners.subscribe(this, [this](int index) {
        if (focus.object && index != focus.sectionIndex) {
            focus.sectionIndex = index;
            drawLayer(focus.object->layer);
        }
    });
    service->currentSceneListeners.subscribe(this, [this](int) {
        // The old focus belongs to the previous scene, so it is dropped without repainting its
        // row. The new scene may also have something else under a mouse that has not moved, hence
        // the repeated mouse move with the last position, converted from window to control
        // coordinates.
        focus.object.reset();
        focus.sectionIndex = -1;
        focus.assign(scene().view.focusObject);
        if (mouseCursor != nullptr) {
            onMouseMove(mouseCursor->getLastMoveX() - clippedRect.x, mouseCursor->getLastMoveY() - clippedRect.y);
        }
    });
    service->selectionListeners.subscribe(this, [this] {
        if (preparePaint()) {
            procPaint();
        }
    });
    service->waveformReadyListeners.subscribe(this, [this] {
        if (preparePaint()) {
            procPaint();
        }
    });
}

void EditLayerObjectControl::setLayerHeight(std::int32_t height)
{
    // Never below 1, because selectObjectsInBand divides by it.
    layerHeight = std::max(height, 1);
    float lineHeight = 0.0f;
    if (Font != nullptr) {
        lineHeight = (*Font)[kStripFont].getHeight();
    }
    // Centres the name in the space below the section area. With height 30, section size 6 and a
    // line height of 14, 22 pixels remain, (22 - 14) / 2 gives 4, and the name starts at 12. In a
    // row of 16 the same sum gives -3 and a top of 5, so a name that is too tall moves up into the
    // section area.
    nameTop = sectionSize + 2 + std::int32_t((float(layerHeight - sectionSize - 2) - lineHeight) / 2.0f);
}

// A row of 30 pixels with a section size of 6 leaves 22 pixels, a scale of about 0.086.
double EditLayerObjectControl::waveformScale(std::int32_t height, std::int32_t section)
{
    // Real division: an integer one is 0 for every row below 258 pixels.
    return double(height - (section + 1) - 1) / 256.0;
}

// Queries.

std::shared_ptr<Edit::Object> EditLayerObjectControl::findObjectAt(std::int32_t x, std::int32_t y) const
{
    const Edit::Scene& s = scene();
    if (y < 0) {
        return nullptr;
    }
    // Rows beyond the scene's layers yield no object, though the strip may show them.
    const std::int32_t layer = Timeline::yToLayer(y, s.view.displayLayer, layerHeight);
    if (layer < 0 || layer >= s.layers.getLayerCount()) {
        return nullptr;
    }
    const std::int32_t first = s.view.displayFrame;
    const std::int32_t zoom = s.view.zoom.getValue();
    // Searches eight pixels to either side instead of at the exact frame, so very short objects
    // can be hit and an edge can be taken from just outside the object.
    return s.layers.getEntry(layer).findNearestObject(Timeline::xToFrame(x - kNear, first, zoom),
                                                      Timeline::xToFrame(x + kNear, first, zoom));
}

// Returns the number of the inner point near x, from 1 to the number of offsets, or -1. The
// object's start and end are never returned; hitTestObject weighs those separately.
std::int32_t EditLayerObjectControl::findSectionPointAt(const Edit::Object& object, std::int32_t x) const
{
    const auto& frame = object.frame;
    const std::int32_t n = std::int32_t(frame.sectionOffsets.size());
    if (n == 0) {
        return -1;
    }
    const Edit::Scene& s = scene();
    const std::int32_t first = s.view.displayFrame;
    const std::int32_t zoom = s.view.zoom.getValue();
    const std::int32_t f = Timeline::xToFrame(x, first, zoom);
    const std::int32_t section = frame.getSectionIndex(f);
    // Before the first inner point, that point is the only one that can be near, so it is the
    // candidate.
    std::int32_t candidate = 1;
    if (section > 0) {
        const std::int64_t after = pointFrame(object, section + 1);
        const std::int64_t before = pointFrame(object, section);
        // With points at 130 and 160, frame 140 picks the first (10 against 20) and frame 150 the
        // second. A tie keeps the earlier point, and in the last section the next boundary is the
        // object's end, so the point before it is kept.
        const bool afterNearer = std::llabs(after - f) < std::llabs(f - before);
        candidate = afterNearer && section < n ? section + 1 : section;
    }
    const std::int32_t at = pointFrame(object, candidate);
    if (at < Timeline::xToFrame(x - kNear, first, zoom) || at > Timeline::xToFrame(x + kNear, first, zoom)) {
        return -1;
    }
    return candidate;
}

EditLayerObjectControl::Hit EditLayerObjectControl::hitTestObject(const Edit::Object& object, std::int32_t x) const
{
    const Edit::Scene& s = scene();
    // On a locked layer the whole object counts as body, so neither its edges nor its points can
    // be grabbed.
    if (isLocked(s, object.layer)) {
        return {Zone::Body, -1};
    }
    const std::int32_t first = s.view.displayFrame;
    const std::int32_t zoom = s.view.zoom.getValue();
    const std::int32_t point = findSectionPointAt(object, x);
    // Pixel distances inwards from the two edges, negative when the mouse is outside the object.
    // With edges at 100 and 200, x = 95 gives gs = -5 and ge = 105, which is the start edge. The
    // end edge is drawn at end + 1, as the end frame itself belongs to the object.
    const std::int32_t gs = x - Timeline::frameToX(object.frame.start, first, zoom);
    const std::int32_t ge = Timeline::frameToX(std::int64_t(object.frame.end) + 1, first, zoom) - x;
    if (gs <= kNear || ge <= kNear) {
        if (point == -1) {
            return {gs < ge ? Zone::StartEdge : Zone::EndEdge, -1};
        }
        const std::int32_t dp = std::abs(Timeline::frameToX(pointFrame(object, point), first, zoom) - x);
        // An edge wins only if it is strictly nearer than the point: 3 pixels to the start against
        // 5 to the point takes the start, equal distances take the point. Outside the object the
        // edge distance is negative and always wins, while a point at the very edge would
        // otherwise be hard to tell from it.
        if (gs < ge && gs < dp) {
            return {Zone::StartEdge, -1};
        }
        if (gs >= ge && ge < dp) {
            return {Zone::EndEdge, -1};
        }
        return {Zone::Point, point};
    }
    if (point != -1) {
        return {Zone::Point, point};
    }
    return {Zone::Body, -1};
}

// Hover and tooltip.

void EditLayerObjectControl::onMouseMove(std::int32_t x, std::int32_t y)
{
    lastMouseX = x + clippedRect.x;
    lastMouseY = y + clippedRect.y;
    const auto object = findObjectAt(x, y);
    if (!object) {
        hover.clear();
        return;
    }
    const Hit hit = hitTestObject(*object, x);
    if (object != hover.object || hit.zone != hover.zone || hit.point != hover.point) {
        // Only a change of layer needs a repaint of the old row. Within one layer the callback
        // below covers both the old and the new object.
        if (hover.object && hover.object->layer != object->layer) {
            hover.clear();
        }
        hover.object = object;
        hover.zone = hit.zone;
        hover.point = hit.point;
        if (hover.onChange) {
            hover.onChange(object->layer);
        }
        trackMouseHover();
    }
    // The resize cursor is left out while Ctrl is down, because a Ctrl press on an edge or point
    // selects or moves the object instead of resizing it.
    if (hit.zone != Zone::Body && !keyDown(kControlKey) && mouseCursor != nullptr) {
        mouseCursor->setCursor(Window::CursorShape::SizeWE);
    }
}

void EditLayerObjectControl::onMouseLeave()
{
    hover.clear();
}

void EditLayerObjectControl::onMouseHover()
{
    const auto object = hover.object;
    if (!object || object->layer < 0 || object->effects.list.empty()) {
        return;
    }
    const Edit::Scene& s = scene();
    const auto& list = object->effects.list;
    std::wstring effectName = list.front()->name;
    std::wstring display = object->name;
    if (display.empty()) {
        // An unnamed filter object with further effects is named after its second effect, since
        // the first is just the filter object itself.
        const auto& decider =
            (effectName == L"フィルタオブジェクト" && list.size() >= 2) ? list[1] : list.front();
        display = decider->getDisplayName();
    }
    const auto seconds = [&s](std::int64_t frames) {
        return s.videoRate > 0 ? double(frames) * double(s.videoScale) / double(s.videoRate) : 0.0;
    };
    const std::wstring start = TimeGaugeControl::formatLabel(object->frame.start, s.videoRate, s.videoScale);
    // Both end frames count, so an object from 100 to 199 is 100 frames long. At a rate of 30 and
    // a scale of 1 that is about 3.33 seconds; a rate of 0 gives 0 instead of a division by zero.
    const std::wstring lengthText = formatMinutes(seconds(std::int64_t(object->frame.end) - object->frame.start + 1));
    std::wstring text = effectName;
    if (display != effectName) {
        text += L" : " + display;
    }
    text += L"\n" + start + L" ( " + lengthText + L" )";
    // Below the pointer, until it moves.
    Window::ToolTips::showAtCursor(text, -1);
}

// Presses.

void EditLayerObjectControl::registerHoldKey()
{
    // The first control to hold the key keeps it until it is released, so repeated calls during a
    // gesture change nothing.
    if (mouseCursor != nullptr && mouseCursor->getHoldKeyTarget() == nullptr) {
        mouseCursor->setHoldKey(this, kControlKey);
    }
}

void EditLayerObjectControl::notifySelection()
{
    if (auto* service = events()) {
        service->selectionListeners.call();
    }
}

// A press always goes through and also picks a layer; a drag does nothing until the frame changes
// and passes -1 for the layer.
void EditLayerObjectControl::moveCursor(std::int32_t x, std::int32_t y, bool press)
{
    Edit::Scene& s = scene();
    // Computed before the owner scrolls, since scrolling changes the display frame this conversion
    // rests on.
    const std::int32_t frame = Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue());
    if (!press && frame == s.view.cursorFrame) {
        return;
    }
    std::int32_t layer = -1;
    if (press && y >= 0) {
        layer = std::min(Timeline::yToLayer(y, s.view.displayLayer, layerHeight), Timeline::kMaxLayerRows - 1);
    }
    if (owner.setScrollAndCursor(s.view.displayLayer, owner.getAutoScrollFrame(x), frame, layer)) {
        // Read back from the view, which the owner has just updated, rather than taken from the
        // local frame.
        edit().setCursorFrame(s.view.cursorFrame);
    }
}

void EditLayerObjectControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    pressX = x;
    pressY = y;
    dragMoved = false;
    if (y >= 0 && x >= 0) {
        // Refreshes the hover at the press position, as the record may be older than the press.
        // With a negative x or y the press is outside the rows and takes no object.
        onMouseMove(x, y);
    }
    std::shared_ptr<Edit::Object> object = y >= 0 && x >= 0 ? hover.object : nullptr;
    if (object && object->layer < 0) {
        object.reset();
    }
    const bool ctrl = keyDown(kControlKey);
    const bool shift = keyDown(kShiftKey);
    const bool doubleClick = mouseCursor != nullptr && mouseCursor->isDoubleClick();
    Edit::Scene& s = scene();
    auto& view = s.view;
    if (!object) {
        if (ctrl) {
            // Ctrl on empty space starts a selection band, which has no size until the first drag
            // message.
            dragMode = DragMode::Band;
            bandLeft = bandRight = x;
            bandTop = bandBottom = y;
            if (mouseCursor != nullptr) {
                mouseCursor->beginCapture(x, y, Window::CursorShape::Arrow);
            }
            registerHoldKey();
            return;
        }
        // A double click above the rows clears the selected frame range, if there is one. -1 in
        // both fields stands for no range, and no drag or capture follows.
        if (y < 0 && view.selectedFrameStart >= 0 && view.selectedFrameEnd >= 0 && doubleClick && !shift) {
            view.selectedFrameStart = -1;
            view.selectedFrameEnd = -1;
            if (TimeGaugeControl* ruler = owner.getRuler(); ruler != nullptr && ruler->visible) {
                ruler->procPaint();
            }
            if (auto* service = events()) {
                service->selectRangeListeners.call(-1, -1);
            }
            return;
        }
        dragMode = DragMode::Cursor;
        if (mouseCursor != nullptr) {
            mouseCursor->beginCapture(x, y, Window::CursorShape::Arrow);
        }
        moveCursor(x, y, true);
        return;
    }
    // With Alt held, a press on an object neither selects nor drags; only the double click has an
    // effect.
    if (keyDown(kAltKey)) {
        if (doubleClick) {
            edit().selectObjectScene(object);
        }
        return;
    }
    // A copy, because the selection and focus calls below can lead to repaints and events while
    // the press must keep its original target.
    const Hit hit{hover.zone, hover.point};
    auto& selection = view.selection;
    if (ctrl && doubleClick) {
        const auto& entry = s.layers.getEntry(object->layer);
        bool added = false;
        for (const auto& other : entry.objects) {
            // A Ctrl double click extends the selection along the layer: on the body to all its
            // objects, on an edge to those lying further out on that side. For an object from 100
            // to 199, the start edge takes one from 0 to 99 but not one from 200 to 299.
            const bool take = hit.zone == Zone::Body ||
                              (hit.zone == Zone::StartEdge && other->frame.start < object->frame.start) ||
                              (hit.zone == Zone::EndEdge && other->frame.end > object->frame.end);
            if (take && !other->selected) {
                added = selection.addObjectWithGroup(other, s.layers) || added;
            }
        }
        (void)added;
        if (!selection.objects.empty()) {
            registerHoldKey();
            notifySelection();
        }
    }
    if (!ctrl) {
        // A double click on the focused object takes the focus away; the listeners receive the now
        // empty pointer.
        if (doubleClick && object == view.focusObject) {
            view.focusObject.reset();
            if (auto* service = events()) {
                service->focusObjectListeners.call(view.focusObject);
            }
        } else {
            const std::int32_t section =
                object->frame.getSectionIndex(Timeline::xToFrame(x, view.displayFrame, view.zoom.getValue()));
            const bool singleClick = edit().settings.singleClickFocusLayerObject != 0;
            if (singleClick || doubleClick) {
                edit().setFocusObject(object);
            }
            // The section is selected only if the object really holds the focus, which a single
            // click gives it only when the setting says so.
            if (object == view.focusObject) {
                edit().selectFocusObjectSection(object, section);
            }
        }
    }
    pressObject = object;
    pressZone = hit.zone;
    if (hit.zone == Zone::Body || ctrl) {
        // Set before the click selects anything, so the call meets the selection as it was before
        // this press. If the mouse is released without a drag, endInteraction deselects the
        // pending object.
        edit().setPendingDeselectObject(object);
        edit().selectObjectByClick(static_cast<Window::WindowMouse*>(this), object, edit().settings.clickLayerObjectSelectGroup != 0);
        if (ctrl && shift) {
            fillSelectionRange();
        }
        beginDrag(DragMode::Move, x, y);
    } else if (hit.zone == Zone::Point) {
        selectPointObjects(object, hit.point);
        beginDrag(DragMode::SectionPoint, x, y);
        drawLayer(object->layer);
    } else {
        selectEdgeObjects(object, hit.zone);
        beginDrag(DragMode::Edge, x, y);
        drawLayer(object->layer);
    }
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::Arrow);
    }
}

// Prepares the selection for dragging an edge. An existing selection is kept as it is, and the
// drag then applies to that. The marked flag separates objects that share the dragged edge (false)
// from those that touch it with their opposite edge (true).
void EditLayerObjectControl::selectEdgeObjects(const std::shared_ptr<Edit::Object>& object, Zone zone)
{
    Edit::Scene& s = scene();
    auto& selection = s.view.selection;
    if (!selection.objects.empty()) {
        return;
    }
    edit().selectObject(object, false);
    object->marked = false;
    const bool related = edit().settings.moveStartEndWithRelatedObject != 0;
    const auto& entry = s.layers.getEntry(object->layer);
    if (related) {
        std::shared_ptr<Edit::Object> neighbour;
        if (zone == Zone::StartEdge) {
            // Finds the first object ending at start - 1 or later. If none touches, this can be
            // the object itself, which the next test rules out. For a start of 100, a neighbour
            // ending at 99 qualifies.
            const std::size_t at = entry.lowerBoundByEnd(object->frame.start - 1);
            if (at < entry.objects.size() && entry.objects[at] != object &&
                entry.objects[at]->frame.end + 1 == object->frame.start) {
                neighbour = entry.objects[at];
            }
        } else {
            // Searching from end + 1 skips the object itself, so the result is the next one on the
            // layer. It counts only if it starts right there, without a gap.
            const std::size_t at = entry.lowerBoundByEnd(object->frame.end + 1);
            if (at < entry.objects.size() && entry.objects[at]->frame.start == object->frame.end + 1) {
                neighbour = entry.objects[at];
            }
        }
        // A touching neighbour follows the edge.
        if (neighbour && !neighbour->selected && edit().selectObject(neighbour, false)) {
            neighbour->marked = true;
        }
    }
    if (object->group) {
        for (std::int32_t layer = 0; layer < s.layers.getLayerCount(); ++layer) {
            for (const auto& member : s.layers.getEntry(layer).objects) {
                if (member == object || member->group != object->group) {
                    continue;
                }
                // Group members on any layer join in when their edge lies on the same frame. Those
                // that merely touch it from the other side join only if the related-object setting
                // is on.
                const bool sameSide = zone == Zone::StartEdge ? member->frame.start == object->frame.start
                                                              : member->frame.end == object->frame.end;
                const bool touching = zone == Zone::StartEdge ? member->frame.end + 1 == object->frame.start
                                                              : member->frame.start == object->frame.end + 1;
                if (sameSide || (related && touching)) {
                    edit().selectObject(member, false);
                    if (member->selected) {
                        member->marked = !sameSide;
                    }
                }
            }
        }
    }
    if (!selection.objects.empty()) {
        notifySelection();
    }
}

// Prepares the selection for dragging a section point. pointNumbers gets one number for each
// object selected here, in the order of selection, so a member's number is stored only if
// selecting it worked.
void EditLayerObjectControl::selectPointObjects(const std::shared_ptr<Edit::Object>& object, std::int32_t point)
{
    Edit::Scene& s = scene();
    if (!s.view.selection.objects.empty()) {
        return;
    }
    pointNumbers.clear();
    edit().selectObject(object, false);
    pointNumbers.push_back(point);
    const std::int32_t at = pointFrame(*object, point);
    if (object->group) {
        for (std::int32_t layer = 0; layer < s.layers.getLayerCount(); ++layer) {
            for (const auto& member : s.layers.getEntry(layer).objects) {
                if (member == object || member->group != object->group) {
                    continue;
                }
                // A group member takes part if one of its inner points lies on the same absolute
                // frame: offset 30 from start 100 and offset 10 from start 120 both mean 130.
                // Index 0 is the member's start and does not count.
                const std::int32_t index = member->frame.getSectionIndex(at);
                if (index >= 1 && std::size_t(index) <= member->frame.sectionOffsets.size() &&
                    pointFrame(*member, index) == at && edit().selectObject(member, false)) {
                    pointNumbers.push_back(index);
                }
            }
        }
    }
    if (!s.view.selection.objects.empty()) {
        notifySelection();
    }
}

// Selects what lies within the rectangle spanned by the current selection. Objects at layer 1,
// frames 0 to 50, and layer 3, frames 100 to 150, cover layers 1 to 3 and frames 0 to 150. Overlap
// is enough, so one from 140 to 200 on layer 2 is included. The bounds are fixed before anything
// is added, so groups pulled in do not widen them.
void EditLayerObjectControl::fillSelectionRange()
{
    Edit::Scene& s = scene();
    auto& selection = s.view.selection;
    if (selection.objects.size() < 2) {
        return;
    }
    std::int32_t lowLayer = std::numeric_limits<std::int32_t>::max();
    std::int32_t highLayer = std::numeric_limits<std::int32_t>::min();
    std::int32_t lowStart = std::numeric_limits<std::int32_t>::max();
    std::int32_t highEnd = std::numeric_limits<std::int32_t>::min();
    for (const auto& object : selection.objects) {
        lowLayer = std::min(lowLayer, object->layer);
        highLayer = std::max(highLayer, object->layer);
        lowStart = std::min(lowStart, object->frame.start);
        highEnd = std::max(highEnd, object->frame.end);
    }
    const std::size_t before = selection.objects.size();
    for (std::int32_t layer = lowLayer; layer <= highLayer; ++layer) {
        const auto& entry = s.layers.getEntry(layer);
        // Starts at the first object ending at or after the left bound and stops at the first one
        // starting beyond the right bound. This relies on the layer's objects being in time order.
        for (std::size_t i = entry.lowerBoundByEnd(lowStart);
             i < entry.objects.size() && entry.objects[i]->frame.start <= highEnd; ++i) {
            if (!entry.objects[i]->selected) {
                selection.addObjectWithGroup(entry.objects[i], s.layers);
            }
        }
    }
    if (selection.objects.size() > before) {
        registerHoldKey();
        notifySelection();
    }
}

// Adds what the band touches and deselects nothing, so objects stay selected when the band shrinks
// again.
void EditLayerObjectControl::selectObjectsInBand()
{
    Edit::Scene& s = scene();
    // The band can be pulled in any direction, so its corners are sorted first, then limited to
    // the visible area.
    const std::int32_t left = std::min(bandLeft, bandRight);
    const std::int32_t right = std::max(bandLeft, bandRight);
    const std::int32_t top = std::min(bandTop, bandBottom);
    const std::int32_t bottom = std::max(bandTop, bandBottom);
    // With rows of 30 pixels and display layer 2, a band from y 40 to 95 covers layers 3 to 5.
    const std::int32_t firstLayer = s.view.displayLayer + std::max(top, 0) / layerHeight;
    const std::int32_t lastLayer = s.view.displayLayer + std::min(bottom, fullRect.height) / layerHeight;
    const std::int32_t zoom = s.view.zoom.getValue();
    const std::int32_t firstFrame = Timeline::xToFrame(std::max(left, 0), s.view.displayFrame, zoom);
    const std::int32_t lastFrame = Timeline::xToFrame(std::min(right, fullRect.width), s.view.displayFrame, zoom);
    for (std::int32_t layer = firstLayer; layer <= lastLayer; ++layer) {
        const auto& entry = s.layers.getEntry(layer);
        for (std::size_t i = entry.lowerBoundByEnd(firstFrame);
             i < entry.objects.size() && entry.objects[i]->frame.start <= lastFrame; ++i) {
            if (!entry.objects[i]->selected) {
                edit().selectObject(entry.objects[i], false);
            }
        }
    }
    notifySelection();
}

void EditLayerObjectControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    // A drag of the view has its own press position and takes precedence over the drag mode.
    if (viewDrag != ViewDrag::None) {
        dragView(viewPressX + dx, viewPressY + dy);
        return;
    }
    const std::int32_t x = pressX + dx;
    const std::int32_t y = pressY + dy;
    switch (dragMode) {
    case DragMode::Cursor:
        moveCursor(x, y, false);
        break;
    case DragMode::Band:
        bandRight = x;
        bandBottom = y;
        selectObjectsInBand();
        if (preparePaint()) {
            procPaint();
        }
        break;
    case DragMode::Move:
        // Marks the press as a drag even if the objects end up where they were; endInteraction
        // then skips the deselection a plain click would cause.
        dragMoved = true;
        dragMove(x, y);
        break;
    case DragMode::Edge:
    case DragMode::SectionPoint: {
        dragMoved = true;
        const Edit::Scene& s = scene();
        dragStep(Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue()) - dragFrame, true);
        break;
    }
    case DragMode::None:
        break;
    }
}

// Common end of a gesture. release is false when capture was cancelled, and the call that clears
// the selection is then left out.
void EditLayerObjectControl::endInteraction(bool release)
{
    // Evaluated before the band is reset. A band without width or height does not count as one.
    const bool band = dragMode == DragMode::Band && bandLeft != bandRight && bandTop != bandBottom;
    bandLeft = bandRight = bandTop = bandBottom = 0;
    const bool objectDrag =
        dragMode == DragMode::Move || dragMode == DragMode::Edge || dragMode == DragMode::SectionPoint;
    // Saved before endDrag, so the notification at the end does not depend on what that call
    // leaves in the member.
    const bool moved = dragMoved;
    if (objectDrag) {
        auto& selection = scene().view.selection;
        if (!moved) {
            // The pending object is held weakly and may be gone by now. It is deselected only
            // after a press without movement, which makes a click on it differ from a drag.
            if (const auto pending = selection.pendingObject.lock()) {
                selection.pendingObject.reset();
                if (pending->selected) {
                    selection.removeObject(*pending);
                    notifySelection();
                }
            }
        }
        // Comes before clickClearSelection, while the dragged objects are still selected.
        endDrag();
    }
    if (release) {
        edit().clickClearSelection(static_cast<Window::WindowMouse*>(this));
    }
    if (objectDrag && moved) {
        if (auto* service = events()) {
            service->objectChangedListeners.call(nullptr);
        }
    } else if (band) {
        owner.updateExtent();
    }
}

void EditLayerObjectControl::onCaptureEnd()
{
    endInteraction(true);
    // endInteraction calls this only for object drags, so cursor and band drags are finished here.
    // After an object drag it runs a second time and has to tolerate that.
    endDrag();
}

void EditLayerObjectControl::onCaptureCancel()
{
    endInteraction(false);
    endDrag();
}

void EditLayerObjectControl::onHoldKeyRelease()
{
    // Ctrl went up while this control held it. Capture may still be active, so endDrag is not
    // called here for a cursor or band drag.
    endInteraction(true);
}

// Select commands.

void EditLayerObjectControl::selectWhere(const std::function<bool(const Edit::Object&)>& predicate)
{
    Edit::Scene& s = scene();
    // Stops at the last used layer, or at the last existing entry if that is lower.
    const std::int32_t last = std::min(s.layers.lastLayer, s.layers.getLayerCount() - 1);
    for (std::int32_t layer = 0; layer <= last; ++layer) {
        for (const auto& object : s.layers.getEntry(layer).objects) {
            if (!object->selected && predicate(*object)) {
                edit().selectObject(object, false);
            }
        }
    }
    // Matches are added to what was already selected, and the hold key is taken so that the
    // selection can end with the release of Ctrl.
    if (!s.view.selection.objects.empty()) {
        registerHoldKey();
        notifySelection();
    }
}

void EditLayerObjectControl::selectAllObjects()
{
    selectWhere([](const Edit::Object&) { return true; });
}

void EditLayerObjectControl::selectObjectsAfterCursor()
{
    const std::int32_t cursor = scene().view.cursorFrame;
    // With the cursor at 100, an object starting at 100 is taken and one from 90 to 120 is not.
    selectWhere([cursor](const Edit::Object& object) { return object.frame.start >= cursor; });
}

void EditLayerObjectControl::selectObjectsBeforeCursor()
{
    const std::int32_t cursor = scene().view.cursorFrame;
    // Goes by the end frame: with the cursor at 100, an object from 50 to 100 is taken and one
    // from 50 to 101 is not.
    selectWhere([cursor](const Edit::Object& object) { return object.frame.end <= cursor; });
}

void EditLayerObjectControl::selectObjectsAtCursor()
{
    const std::int32_t cursor = scene().view.cursorFrame;
    selectWhere([cursor](const Edit::Object& object) {
        // Both ends are inclusive, so an object from 100 to 150 matches a cursor at 100 as well as
        // at 150.
        return object.frame.start <= cursor && cursor <= object.frame.end;
    });
}

}  // namespace Component
