/*
 * Turns mouse and key input during a timeline drag into new frames and layers for the selected
 * objects. Starting an object drag opens one undo group and records the press position. Each later
 * step is cut to the free room, written inside an update section that joins the group, and the
 * part really applied is added to dragLayer and dragFrame. Ending the drag tells input effects
 * about a moved edge, commits the group and resets the shared drag state. Steps therefore need a
 * started drag, since they measure from the press position and the selection summary taken then.
 */
#include "panel/timeline/EditLayerObjectControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "command/EditCommand.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/ObjectSnap.h"
#include "panel/timeline/TimelineGeometry.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Window.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"
#include "window/MouseCursor.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr int kShiftKey = 16;
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;
// The default keys of "オブジェクトを分割" (S) and "オブジェクトの中間点を削除" (Shift+P).
constexpr std::int32_t kSplitCode = 83;
constexpr std::int32_t kDeleteSectionCode = 8272;
// A Shift point drag's end may go this far without a next object.
constexpr std::int32_t kUnlimitedGap = 2000000000;

// The edit service must exist before a handler here runs, because the pointer is dereferenced at
// once. The undo service may be absent, so its callers test the pointer first.
Edit::EditService& edit()
{
    return *System::Singleton<Edit::EditService>::getInstance();
}

Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

bool shiftDown()
{
    return Platform::Ui::isKeyDown(kShiftKey);
}

// A limit keeps a change in its own direction: an object that already stands past its limit (a
// point on its last frame) stays where it is instead of jumping the other way.
std::int32_t limitToward(std::int32_t delta, std::int64_t lower, std::int64_t upper)
{
    if (delta < 0) {
        // An object already past its limit can have lower = 3. A delta of -5 then becomes max(-5,
        // 3) = 3 and min(0, 3) = 0, so the outer bound is what stops a leftward step from turning
        // into a rightward one.
        return std::int32_t(std::min<std::int64_t>(0, std::max<std::int64_t>(delta, lower)));
    }
    if (delta > 0) {
        return std::int32_t(std::max<std::int64_t>(0, std::min<std::int64_t>(delta, upper)));
    }
    return 0;
}

// The previous and next object of the object's own layer.
const Edit::Object* previousObject(const Edit::LayerObjectManager& layers, const Edit::Object& object)
{
    const auto& entry = layers.getEntry(object.layer);
    const std::size_t at = entry.lowerBoundByEnd(object.frame.start);
    // Index 0 leaves nothing before the object. The limit functions read null as "free down to
    // frame 0".
    return at > 0 ? entry.objects[at - 1].get() : nullptr;
}

const Edit::Object* nextObject(const Edit::LayerObjectManager& layers, const Edit::Object& object)
{
    const auto& entry = layers.getEntry(object.layer);
    const std::size_t at = entry.upperBoundByStart(object.frame.end);
    // Null stands for no object behind this one; the limit functions then use the model's MaxFrame
    // as the bound.
    return at < entry.objects.size() ? entry.objects[at].get() : nullptr;
}

// A changed range refiles the object's layer when the transaction closes.
void markChanged(Edit::LayerObjectManager& layers, const Edit::Object& object)
{
    if (auto* entry = layers.findEntry(object.layer)) {
        entry->sortDirty = true;
        // The flag is or-ed, so a mark set by an earlier object in the same update survives a
        // later object that is no control object.
        entry->rangesDirty = entry->rangesDirty || object.effects.controlObject;
    }
}

// The start to the frame, its points staying where they are.
std::int32_t moveStartTo(Edit::LayerObjectManager& layers, Edit::Object& object, std::int64_t frame)
{
    const std::int64_t wanted = frame - object.frame.start;
    // The distance is taken in 64 bits and clamped before it is narrowed, so a far target
    // saturates instead of wrapping round to the other direction.
    const std::int32_t change = EditLayerObjectControl::limitStartDelta(
        layers, object, std::int32_t(std::clamp<std::int64_t>(wanted, INT32_MIN, INT32_MAX)));
    if (change != 0) {
        object.frame.start += change;
        // Offsets count from the start, so they change by the opposite amount. With start 10 and
        // offset 5 the point is on frame 15; after the start moves to 12 the offset is 3 and the
        // point is still on 15.
        for (auto& offset : object.frame.sectionOffsets) {
            offset -= change;
        }
        markChanged(layers, object);
    }
    return change;
}

// Counterpart of moveStartTo. The offsets are measured from the start, so they need no change when
// the end moves. The frame given is the last one the object covers, not the one after it.
std::int32_t moveEndTo(Edit::LayerObjectManager& layers, Edit::Object& object, std::int64_t frame)
{
    const std::int64_t wanted = frame - object.frame.end;
    const std::int32_t change = EditLayerObjectControl::limitEndDelta(
        layers, object, std::int32_t(std::clamp<std::int64_t>(wanted, INT32_MIN, INT32_MAX)));
    if (change != 0) {
        object.frame.end += change;
        markChanged(layers, object);
    }
    return change;
}

// The whole object by the change, limited as a move: leftward by the gap before it, rightward
// by the gap after it.
std::int32_t shiftObject(Edit::LayerObjectManager& layers, Edit::Object& object, std::int64_t wanted)
{
    const auto delta = std::int32_t(std::clamp<std::int64_t>(wanted, INT32_MIN, INT32_MAX));
    // The leading side alone decides how far the object can go, since the other side moves into
    // room the object gives up itself. Start and end change together, so the section offsets stay
    // valid as they are.
    const std::int32_t change = delta < 0 ? EditLayerObjectControl::limitStartDelta(layers, object, delta)
                                          : EditLayerObjectControl::limitEndDelta(layers, object, delta);
    if (change != 0) {
        object.frame.start += change;
        object.frame.end += change;
        markChanged(layers, object);
    }
    return change;
}

}  // namespace

// Snapping.

bool EditLayerObjectControl::findSnapFrame(std::int32_t frame, std::int32_t& distance, bool skipSelected,
                                           bool useTempoGrid, bool useCursor) const
{
    Timeline::SnapOptions options;
    options.skipSelected = skipSelected;
    // The tempo grid takes part when the caller asks for it and the owner has it switched on.
    options.tempoGrid = useTempoGrid && owner.tempoGrid != 0;
    options.cursor = useCursor;
    return Timeline::findSnapFrame(scene(), frame, distance, options);
}

std::int32_t EditLayerObjectControl::snapFrame(std::int32_t frame) const
{
    if (edit().settings.layerObjectMoveSnap == 0) {
        return frame;
    }
    const std::int32_t zoom = scene().view.zoom.getValue();
    // The distance goes in as the largest reach allowed at this zoom and comes back as the signed
    // way to the snap frame, which is why it can be added to the frame below.
    std::int32_t distance = Timeline::snapDistance(zoom);
    if (findSnapFrame(frame, distance, false, true, true) && Timeline::snapApplies(distance, zoom)) {
        return frame + distance;
    }
    return frame;
}

// Corrects a pending step so that the dragged edge or point of the object under the pointer lands
// on a snap frame. The hovered object decides for the whole selection. Without one, or with
// snapping off, the step comes back unchanged.
std::int32_t EditLayerObjectControl::snapDragDelta(std::int32_t step) const
{
    const auto& object = hover.object;
    if (!object || object->layer < 0 || edit().settings.layerObjectMoveSnap == 0) {
        return step;
    }
    const std::int32_t zoom = scene().view.zoom.getValue();
    std::int32_t distance = Timeline::snapDistance(zoom);
    // All searches share the captured distance, so a later one starts from the best result so far.
    // Selected objects are skipped because they travel with the drag and would otherwise offer
    // their own edges as targets.
    const auto around = [&](std::int64_t frame) {
        findSnapFrame(std::int32_t(std::clamp<std::int64_t>(frame + step, INT32_MIN, INT32_MAX)), distance, true,
                      true, true);
    };
    switch (dragMode) {
    case DragMode::Move:
        // The start and the end compete: the second search must beat the first.
        around(object->frame.start);
        // The end is the last frame covered, so the visible right edge is one further: an object
        // over 10 to 19 has its edge at 20, where a neighbour would start.
        around(std::int64_t(object->frame.end) + 1);
        break;
    case DragMode::Edge:
        around(pressZone == Zone::StartEdge ? std::int64_t(object->frame.start) : std::int64_t(object->frame.end) + 1);
        break;
    case DragMode::SectionPoint:
        around(pointFrame(*object, hover.point));
        break;
    default:
        return step;
    }
    // With an edge at 100, a step of 7 and a snap frame at 110, the search runs from 107 and finds
    // 3, so the step becomes 10.
    return Timeline::snapApplies(distance, zoom) ? step + distance : step;
}

// Starting and ending.

bool EditLayerObjectControl::isObjectDrag() const
{
    return dragMode == DragMode::Move || dragMode == DragMode::Edge || dragMode == DragMode::SectionPoint;
}

void EditLayerObjectControl::beginDragMode(DragMode mode, std::int32_t x, std::int32_t y)
{
    const Edit::Scene& s = scene();
    dragMode = mode;
    pressFirstLayer = s.view.displayLayer;
    pressFirstFrame = s.view.displayFrame;
    pressLayer = Timeline::yToLayer(y, s.view.displayLayer, layerHeight);
    pressFrame = Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue());
    // The press position stays fixed for the whole drag, while the drag position advances by what
    // each step really applied. Their difference is the offset of the selection from where it was
    // pressed.
    dragLayer = pressLayer;
    dragFrame = pressFrame;
    if (mode == DragMode::Edge || mode == DragMode::SectionPoint) {
        showDragTimeTip();
    }
}

void EditLayerObjectControl::beginDrag(DragMode mode, std::int32_t x, std::int32_t y)
{
    // Which side of its point a point drag took decides what Shift moves along.
    pressedRightOfPoint = false;
    if (mode == DragMode::SectionPoint && hover.zone == Zone::Point && hover.object) {
        pressedRightOfPoint = x >= pointX(pointFrame(*hover.object, hover.point));
    }
    // This sets dragMode, which isObjectDrag reads on the next line, so it has to come first.
    beginDragMode(mode, x, y);
    if (!isObjectDrag()) {
        return;
    }
    const auto& selection = scene().view.selection.objects;
    if (auto* undo = undoService()) {
        // The state of each selected object is stored before a step can change it. The steps join
        // this open group instead of making their own, so one undo takes back the whole drag.
        undo->beginGroup();
        for (const auto& object : selection) {
            undo->pushObjectUpdate(object);
        }
    }
    // Summary and blocks describe the selection as it stood at the press and are not recalculated
    // during the drag. moveSelectedObjects adds the offset so far to get the present position.
    dragSummary = Edit::SelectionRange();
    dragSummary.calculate(selection);
    dragBlocks = Timeline::makeMoveRequest(dragSummary);
    // Holds the old edge of each object in selection order, because notifyEdgeMoved pairs the two
    // lists by index.
    edgeFrames.clear();
    if (mode == DragMode::Edge) {
        for (const auto& object : selection) {
            edgeFrames.push_back(pressZone == Zone::StartEdge ? object->frame.start : object->frame.end);
        }
    }
}

void EditLayerObjectControl::endDrag()
{
    // Read before dragMode is reset below. notifyEdgeMoved also needs the mode, dragMoved and
    // edgeFrames, and its changes belong in the group, so it runs before both the commit and the
    // reset.
    const bool objectDrag = isObjectDrag();
    if (objectDrag) {
        notifyEdgeMoved();
        if (auto* undo = undoService()) {
            undo->commit();
        }
        // The follower marks are the drag's own.
        for (const auto& object : scene().view.selection.objects) {
            object->marked = false;
        }
    }
    viewDrag = ViewDrag::None;
    dragMode = DragMode::None;
    dragMoved = false;
    dragSummary = Edit::SelectionRange();
    dragBlocks = Timeline::MoveRequest();
    edgeFrames.clear();
    pointNumbers.clear();
    pressedRightOfPoint = false;
    pressObject.reset();
    // Hides the tip just when this drag has shown it, so that a tip put up by something else is
    // left alone.
    if (dragTipShown) {
        dragTipShown = false;
        Window::ToolTips::hide();
    }
}

void EditLayerObjectControl::notifyEdgeMoved()
{
    const auto& selection = scene().view.selection.objects;
    // A press that never became a drag is no edit: it neither stops playback nor counts.
    if (dragMode != DragMode::Edge || !dragMoved || edgeFrames.empty() || selection.size() != edgeFrames.size()) {
        return;
    }
    const std::int32_t kind = pressZone == Zone::StartEdge ? 4 : 5;
    Edit::UpdateSection section = edit().beginUpdateSection();
    // An input records its play position, and may cut the object back to its media, inside the
    // drag's own step.
    section.joinUndoGroup();
    // A copy: an input may refile objects while it hears of its range.
    const auto objects = selection;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& object = objects[i];
        if (object->layer < 0 || object->effects.list.empty()) {
            continue;
        }
        // The first effect in the list is the one that is asked; an object whose list starts with
        // another kind gets no event.
        const auto input = object->effects.list.front();
        if (input->kind != Effect::EffectKind::Input) {
            continue;
        }
        Effect::EffectEvent event;
        event.kind = kind;
        event.scope = &section;
        event.object = object.get();
        event.effect = input;
        // The event carries the edge frame from before the drag, while the object already holds
        // the new one, so the receiver can work out the change. The kind, 4 or 5, tells whether it
        // was the start or the end.
        event.argument.integer = edgeFrames[i];
        input->onEffectEvent(event);
    }
}

// Steps.

void EditLayerObjectControl::dragStep(std::int32_t step, bool snap)
{
    if (snap) {
        step = snapDragDelta(step);
    }
    std::int32_t applied = 0;
    if (dragMode == DragMode::Move) {
        applied = moveSelectedObjects(0, step).frames;
    } else if (dragMode == DragMode::Edge) {
        applied = dragEdge(pressZone != Zone::StartEdge, step);
    } else if (dragMode == DragMode::SectionPoint) {
        applied = moveObjectSectionFrame(step);
    }
    // Counts what was applied, not what was asked for. If a neighbour cuts a step of 10 to 4,
    // dragFrame grows by 4 and the next step is measured from where the objects really are.
    dragFrame += applied;
}

// Handles a pointer move while whole objects are dragged: finds the step from the drag position to
// the pointer, snaps it, holds it to one axis under Shift, scrolls the view near its borders and
// then moves the selection. The step is worked out from the view as it was before the scroll.
void EditLayerObjectControl::dragMove(std::int32_t x, std::int32_t y)
{
    const Edit::Scene& s = scene();
    const std::int32_t zoom = s.view.zoom.getValue();
    const std::int32_t h = std::max(layerHeight, 1);
    const std::int32_t firstLayer = s.view.displayLayer;
    const std::int32_t below = y + 1 - sectionSize;
    // The division rounds toward zero, so a pointer less than one row above the first row still
    // counts as being on it.
    std::int32_t layers = (below / h + firstLayer) - dragLayer;
    std::int32_t frames = Timeline::xToFrame(x, s.view.displayFrame, zoom) - dragFrame;
    frames = snapDragDelta(frames);

    if (shiftDown()) {
        // One axis only: the one the pointer has gone further along, in pixels.
        const std::int64_t totalFrames = std::int64_t(dragFrame) + frames - pressFrame;
        const std::int64_t totalLayers = std::int64_t(dragLayer) + layers - pressLayer;
        // Zoom is in ten-thousandths of a pixel per frame, and 5000 rounds to the nearest pixel.
        // At zoom 20000, 30 frames are 60 pixels; against one layer of 24 pixels the frames win. A
        // tie also goes to the frames.
        if ((std::llabs(totalFrames) * zoom + 5000) / 10000 < std::llabs(totalLayers) * h) {
            // The losing axis is not just frozen but taken back to the press position, so pressing
            // Shift in the middle of a drag also removes what had already moved along that axis.
            frames = pressFrame - dragFrame;
        } else {
            layers = pressLayer - dragLayer;
        }
    }

    const std::int32_t visible = owner.getVisibleLayerCount();
    const double ratio = double(System::Singleton<Setting::SettingService>::getInstance() != nullptr
                                    ? System::Singleton<Setting::SettingService>::getInstance()->dragAutoScrollRatio
                                    : 50) /
                         100.0;
    std::int32_t newFirstLayer = firstLayer;
    // Downward scrolling starts as soon as the pointer reaches the last visible row, upward
    // scrolling one full row above the first.
    if (below >= (visible - 1) * h) {
        // The further out the pointer, the faster the scroll, with at least one row. With h = 20,
        // visible = 10, below = 280 and a ratio of 0.5, (280 - 180) / 20 = 5 rows, and 2.5 rounds
        // to 3.
        const auto rows = std::max<std::int64_t>(1, std::lround(double((below - (visible - 1) * h) / h) * ratio));
        // The inner bound stops at the last full page of layers. The outer one keeps the present
        // layer when the view is already past that page, so scrolling down never jumps up.
        newFirstLayer = std::int32_t(std::max<std::int64_t>(
            firstLayer, std::min<std::int64_t>(firstLayer + rows, owner.getLayerExtent() - visible)));
    } else if (below <= -h) {
        const auto rows = std::max<std::int64_t>(1, std::lround(double((h - below) / h) * ratio));
        newFirstLayer = std::int32_t(std::max<std::int64_t>(0, firstLayer - rows));
    }
    const std::int32_t newFirstFrame = owner.getAutoScrollFrame(x);
    if (newFirstLayer != firstLayer || newFirstFrame != s.view.displayFrame) {
        owner.setScroll(newFirstLayer, newFirstFrame);
    }

    const Timeline::MoveStep applied = moveSelectedObjects(layers, frames);
    dragLayer += applied.layers;
    dragFrame += applied.frames;
}

// Moves the whole selection by one common step, so the objects keep their places relative to each
// other. The step is first cut to the layer range and frame 0, then findFreeOffset settles what
// fits between the other objects. Returns the step applied, which the caller must add to the drag
// position.
Timeline::MoveStep EditLayerObjectControl::moveSelectedObjects(std::int32_t layers, std::int32_t frames)
{
    Edit::Scene& s = scene();
    auto& selection = s.view.selection;
    if (selection.objects.empty() || (layers == 0 && frames == 0)) {
        return {};
    }
    const std::int32_t layerOffset = dragLayer - pressLayer;
    const std::int32_t frameOffset = dragFrame - pressFrame;
    const std::int32_t highest = dragSummary.maxLayer + layerOffset;
    const std::int32_t lowest = dragSummary.minLayer + layerOffset;
    // One past the highest layer allowed, taken from the owner's extent or the model's maximum,
    // whichever is smaller.
    const std::int32_t layerLimit = std::min(owner.getLayerExtent(), Edit::LayerObjectManager::MaxLayerIndex + 1);
    // The clamps only shorten a step, never turn it round.
    if (layers > 0) {
        // With a limit of 100, the highest object on layer 98 and a wish of 5, the room is 100 - 1
        // - 98 = 1, so the step becomes 1. The split by sign also keeps the lower bound of
        // std::clamp from exceeding the upper one.
        layers = std::clamp(layerLimit - 1 - highest, 0, layers);
    } else if (layers < 0) {
        layers = std::clamp(-lowest, layers, 0);
    }
    if (frames < 0) {
        // Keeps the earliest object from going below frame 0. Pressed at start 50 and already
        // moved by -40, it stands on 10, so a step of -30 is cut to -10.
        frames = std::clamp(-(dragSummary.startFrame + frameOffset), frames, 0);
    }

    // The blocks inside the request still stand at their press positions; the offsets tell how far
    // the selection has gone since. Offsets and view are therefore refreshed on each call.
    Timeline::MoveRequest& request = dragBlocks;
    request.layerOffset = layerOffset;
    request.frameOffset = frameOffset;
    request.firstVisibleFrame = s.view.displayFrame;
    request.visibleFrameCount = owner.getVisibleFrameCount();
    const Timeline::MoveStep step = Timeline::findFreeOffset(s.layers, request, {layers, frames});
    if (step.layers == 0 && step.frames == 0) {
        owner.setScroll(s.view.displayLayer, s.view.displayFrame);
        return {};
    }

    // The scene length is taken before the update and compared after the section's block has
    // closed, because a moved last object can change it.
    const std::int32_t lastFrame = s.layers.lastFrame;
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.joinUndoGroup();
        section.objectsChanged = true;
        section.itemValuesChanged = true;
        section.timePanelChanged = true;
        auto& model = section.scene->layers;
        for (const auto& object : selection.objects) {
            if (step.layers != 0) {
                model.setObjectLayer(object, object->layer + step.layers);
            }
            // Start and end take the same step, so length and section offsets stay as they are.
            object->frame.start += step.frames;
            object->frame.end += step.frames;
            markChanged(model, *object);
        }
    }
    // One row is refreshed when the objects share a layer and stay on it, the scene length is the
    // same and no control object is selected. Otherwise -1 is passed instead of a layer.
    const bool oneRow = step.layers == 0 && dragSummary.minLayer == dragSummary.maxLayer &&
                        s.layers.lastFrame == lastFrame && !selection.hasControlObject;
    owner.refreshLayer(oneRow ? selection.objects.front()->layer : -1);
    return step;
}

// Edges.

std::int32_t EditLayerObjectControl::limitStartDelta(const Edit::LayerObjectManager& layers,
                                                     const Edit::Object& object, std::int32_t delta)
{
    const auto& frame = object.frame;
    if (delta < 0) {
        const Edit::Object* previous = previousObject(layers, object);
        // The first free frame is the one after the previous object's end. If that ends on 19 and
        // this object starts on 25, the limit is 19 + 1 - 25 = -5, which puts the start on 20.
        const std::int64_t lower = previous != nullptr ? std::int64_t(previous->frame.end) + 1 - frame.start
                                                       : -std::int64_t(frame.start);
        return limitToward(delta, lower, 0);
    }
    // Without points the start may go up to the end, leaving one frame. With points it stops one
    // frame before the first: start 10 and first offset 5 allow 4, so the start reaches 14 and the
    // point stays on 15.
    const std::int64_t upper =
        frame.sectionOffsets.empty() ? std::int64_t(frame.end) - frame.start : frame.sectionOffsets.front() - 1;
    return limitToward(delta, 0, upper);
}

std::int32_t EditLayerObjectControl::limitEndDelta(const Edit::LayerObjectManager& layers,
                                                   const Edit::Object& object, std::int32_t delta)
{
    const auto& frame = object.frame;
    if (delta < 0) {
        // The last section keeps two frames: its point and the end.
        const std::int64_t lower = frame.sectionOffsets.empty()
                                       ? std::int64_t(frame.start) - frame.end
                                       : std::int64_t(frame.start) + frame.sectionOffsets.back() + 1 - frame.end;
        return limitToward(delta, lower, 0);
    }
    const Edit::Object* next = nextObject(layers, object);
    // Without a next object the model's own bound still holds.
    const std::int64_t upper = next != nullptr ? std::int64_t(next->frame.start) - frame.end - 1
                                               : std::int64_t(Edit::LayerObjectManager::MaxFrame) - frame.end;
    return limitToward(delta, 0, upper);
}

// Drags one edge of every selected object to a common frame, led by the first object in the
// selection. Marked objects are neighbours whose opposite edge follows, so the border between two
// objects moves as one. Returns the change of the first object, which may be smaller than the
// delta asked for.
std::int32_t EditLayerObjectControl::dragEdge(bool endEdge, std::int32_t delta)
{
    Edit::Scene& s = scene();
    auto& selection = s.view.selection.objects;
    if (selection.empty()) {
        return 0;
    }
    const auto first = selection.front();
    // Taken before anything moves, since the targets of all objects below are counted from it.
    const std::int64_t edge = endEdge ? first->frame.end : first->frame.start;
    // The marked followers hold the far side of the edge: the next object's start for an end,
    // the previous object's end for a start.
    const auto moveOwn = endEdge ? moveEndTo : moveStartTo;
    const auto moveFollower = endEdge ? moveStartTo : moveEndTo;
    const std::int32_t side = endEdge ? 1 : -1;
    const bool towardFollowers = endEdge ? delta > 0 : delta < 0;
    // When the border is pushed into a second selected object on the same layer, that object's
    // length is the limit. The first object's own limit would be the gap between them, which is
    // zero when they touch.
    if (towardFollowers && selection.size() >= 2 && selection[1]->layer == first->layer) {
        delta = endEdge ? limitStartDelta(s.layers, *selection[1], delta) : limitEndDelta(s.layers, *selection[1], delta);
    } else {
        delta = endEdge ? limitEndDelta(s.layers, *first, delta) : limitStartDelta(s.layers, *first, delta);
    }
    if (delta == 0) {
        return 0;
    }
    const bool shift = shiftDown();
    const std::int32_t lastFrame = s.layers.lastFrame;
    std::int32_t applied = 0;
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.joinUndoGroup();
        section.objectsChanged = true;
        section.itemValuesChanged = true;
        section.timePanelChanged = true;
        auto& model = section.scene->layers;
        const auto objects = selection;
        if (towardFollowers) {
            // The followers make room first.
            for (const auto& object : objects) {
                if (object->marked) {
                    // With the first object over 0 to 9, the follower over 10 to 19 and a delta of
                    // 3, the follower's start goes to 9 + 1 + 3 = 13. That opens the gap
                    // limitEndDelta then measures for the first object, 13 - 9 - 1 = 3. In the
                    // other order the first object could not move.
                    moveFollower(model, *object, edge + side + delta);
                }
            }
        }
        for (const auto& object : objects) {
            if (object->marked) {
                continue;
            }
            const std::int64_t own = endEdge ? object->frame.end : object->frame.start;
            // Under Shift the object keeps its length and slides until its edge is on the target
            // frame. Its own distance is used, because its edge may start on another frame than
            // the first object's.
            const std::int32_t change = shift ? shiftObject(model, *object, edge + delta - own)
                                              : moveOwn(model, *object, edge + delta);
            if (object == first) {
                applied = change;
            }
        }
        if (!towardFollowers) {
            // The followers grow only as far as the first object went, so that none overlaps it.
            for (const auto& object : objects) {
                if (object->marked) {
                    moveFollower(model, *object, edge + side + applied);
                }
            }
        }
    }
    const bool oneRow = selection.size() == 1 && !s.view.selection.hasControlObject && s.layers.lastFrame == lastFrame;
    owner.refreshLayer(oneRow ? first->layer : -1);
    showDragTimeTip();
    return applied;
}

// Section points.

std::int32_t EditLayerObjectControl::moveLayerObjectSectionFrame(const Edit::LayerObjectManager& layers,
                                                                 const Edit::Object& object, std::int32_t point,
                                                                 std::int32_t delta, bool shift, bool pressedRight)
{
    if (point == -1) {
        System::Log::warn("Component::EditLayerObjectControl::moveLayerObjectSectionFrame",
                          "invalid section number.(move point)");
        return 0;
    }
    const auto& frame = object.frame;
    const auto n = std::int32_t(frame.sectionOffsets.size());
    // Points are numbered from 1, and point p owns sectionOffsets[p - 1]. By default a point stays
    // strictly between its neighbours: with points on 10, 20 and 30, point 2 may move from 11 to
    // 19, a delta of -9 to 9.
    const std::int64_t at = pointFrame(object, point);
    std::int64_t lower = 0;
    if (point <= 1) {
        lower = std::int64_t(frame.start) + 1;
    } else if (point <= n) {
        lower = std::int64_t(pointFrame(object, point - 1)) + 1;
    } else {
        lower = std::int64_t(pointFrame(object, n)) + 1;
    }
    std::int64_t upper = point < n ? std::int64_t(pointFrame(object, point + 1)) - 1 : std::int64_t(frame.end) - 1;
    std::int64_t lowerDelta = lower - at;
    std::int64_t upperDelta = upper - at;
    // Grabbed on its right side, the point takes all later points and the end with it, so
    // rightward the gap to the next object is the limit. Leftward it still stops at the point
    // before it.
    if (shift && pressedRight) {
        const Edit::Object* next = nextObject(layers, object);
        upperDelta = next != nullptr ? std::int64_t(next->frame.start) - frame.end - 1
                                     : std::min<std::int64_t>(kUnlimitedGap, Edit::LayerObjectManager::MaxFrame - frame.end);
    } else if (shift) {
        // Grabbed on its left side, the point takes the start and the earlier points with it, so
        // leftward the gap after the previous object counts. Rightward the next point remains the
        // limit.
        const Edit::Object* previous = previousObject(layers, object);
        lowerDelta = previous != nullptr ? std::int64_t(previous->frame.end) + 1 - frame.start
                                         : -std::int64_t(frame.start);
    }
    return limitToward(delta, lowerDelta, upperDelta);
}

// Moves the grabbed point of each selected object toward one common frame. The first object's
// limit fixes the delta that is returned; each other object is limited again by its own neighbours
// and may fall short. pointNumbers must match the selection in size and order.
std::int32_t EditLayerObjectControl::moveObjectSectionFrame(std::int32_t delta)
{
    Edit::Scene& s = scene();
    auto& selection = s.view.selection.objects;
    if (selection.size() != pointNumbers.size()) {
        System::Log::warn("Component::EditLayerObjectControl::moveObjectSectionFrame",
                          "invalid section num.(move point)");
        return 0;
    }
    if (selection.empty()) {
        return 0;
    }
    const bool shift = shiftDown();
    const auto first = selection.front();
    // Kept from before the loop: the first object's point moves in the first round, so reading it
    // again later would count the delta twice.
    const std::int64_t firstPoint = pointFrame(*first, pointNumbers.front());
    delta = moveLayerObjectSectionFrame(s.layers, *first, pointNumbers.front(), delta, shift, pressedRightOfPoint);
    if (delta == 0) {
        return 0;
    }
    const std::int32_t lastFrame = s.layers.lastFrame;
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.joinUndoGroup();
        // Shift moves a start or an end, which the layer's list and the scene length follow.
        section.objectsChanged = shift;
        section.itemValuesChanged = true;
        section.timePanelChanged = true;
        auto& model = section.scene->layers;
        const auto objects = selection;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Edit::Object& object = *objects[i];
            const std::int32_t point = pointNumbers[i];
            // Every point lands on the frame of the first object's point.
            const std::int64_t wanted = std::int64_t(delta) + firstPoint - pointFrame(object, point);
            const std::int32_t change = moveLayerObjectSectionFrame(
                model, object, point, std::int32_t(std::clamp<std::int64_t>(wanted, INT32_MIN, INT32_MAX)), shift,
                pressedRightOfPoint);
            // A point number outside the offsets has no entry to change, so the check protects the
            // index below.
            if (change == 0 || point < 1 || std::size_t(point) > object.frame.sectionOffsets.size()) {
                continue;
            }
            auto& offsets = object.frame.sectionOffsets;
            const auto index = std::size_t(point - 1);
            if (!shift) {
                offsets[index] += change;
            } else if (pressedRightOfPoint) {
                // The start stays, so each offset from the grabbed point on grows by the change,
                // and the end grows with them. The sections after the point keep their lengths.
                for (std::size_t k = index; k < offsets.size(); ++k) {
                    offsets[k] += change;
                }
                object.frame.end += change;
            } else {
                // The grabbed point and those before it keep their offsets and so travel with the
                // start, while later offsets are corrected to hold their frames. With start 10,
                // offsets 5 and 15, point 1 and a change of 3, the start is 13 and the offsets 5
                // and 12: frames 18 and 25.
                object.frame.start += change;
                for (std::size_t k = index + 1; k < offsets.size(); ++k) {
                    offsets[k] -= change;
                }
            }
            markChanged(model, object);
        }
    }
    const bool oneRow = selection.size() == 1 && s.layers.lastFrame == lastFrame && !s.view.selection.hasControlObject;
    owner.refreshLayer(oneRow ? first->layer : -1);
    showDragTimeTip();
    return delta;
}

// Keys during a drag.

bool EditLayerObjectControl::onDragKeyDown(std::int32_t key)
{
    if (dragMode == DragMode::SectionPoint && hover.object && hover.object->layer >= 0) {
        const std::int32_t code = Window::Shortcut::getDefaultCode(key);
        if (code == kSplitCode || code == kDeleteSectionCode) {
            // Object, point and frame are copied out because the hover state is cleared before the
            // commands use them.
            const auto object = hover.object;
            const std::int32_t point = hover.point;
            const std::int32_t frame = pointFrame(*object, point);
            // The drag ends as its own undo step before the command makes another.
            dragging = 0;
            onCaptureCancel();
            hover.clear();
            if (code == kSplitCode) {
                Edit::EditCommand::splitObject(frame);
            } else {
                Edit::EditCommand::deleteSection(object, point);
            }
            return true;
        }
    }
    if ((key == kLeftKey || key == kRightKey) && isObjectDrag()) {
        // A key step counts as a real drag. Without this, an edge moved by keys alone would send
        // no event at the end.
        dragMoved = true;
        // Snapping is off here, since a nearby snap frame could pull a step of one frame back or
        // carry it further.
        dragStep(key == kLeftKey ? -1 : 1, false);
        return true;
    }
    return false;
}

// The time tip.

std::wstring EditLayerObjectControl::formatMinutes(double seconds)
{
    const double magnitude = std::fabs(seconds);
    wchar_t text[64];
    // The sign is printed apart and the parts come from the magnitude, so -75.5 gives -01:15.50.
    // Fractions are cut, not rounded: 59.999 shows as 00:59.99 and never as 60 seconds. Minutes
    // are not split into hours.
    std::swprintf(text, 64, L"%ls%02d:%02d.%02d", seconds < 0 ? L"-" : L"", int(magnitude / 60.0),
                  int(std::fmod(magnitude, 60.0)), int(std::int64_t(magnitude * 100.0) % 100));
    return text;
}

void EditLayerObjectControl::showDragTimeTip()
{
    const auto& object = hover.object;
    if (owner.showMoveObjectTime == 0 || hover.zone == Zone::Body || !object || object->layer < 0) {
        return;
    }
    const Edit::Scene& s = scene();
    std::int64_t frame = 0;
    if (hover.zone == Zone::StartEdge) {
        frame = object->frame.start;
    } else if (hover.zone == Zone::EndEdge) {
        frame = std::int64_t(object->frame.end) + 1;
    } else {
        // In the remaining zones the tip follows the section point.
        frame = pointFrame(*object, hover.point);
    }
    const auto seconds = [&s](std::int64_t frames) {
        // A frame lasts videoScale / videoRate seconds: at rate 30000 and scale 1001, 300 frames
        // are 10.01 seconds. A rate of zero gives 0 instead of a division by zero.
        return s.videoRate > 0 ? double(frames) * double(s.videoScale) / double(s.videoRate) : 0.0;
    };
    // The first time counts from the start of the scene, the one in brackets from the start of the
    // object. For an end edge the second is the object's length.
    const std::wstring text =
        System::formatTimeCentiseconds(seconds(frame)) + L" ( " + formatMinutes(seconds(frame - object->frame.start)) +
        L" )";
    std::int32_t x = fullRect.x + Timeline::frameToX(frame, s.view.displayFrame, s.view.zoom.getValue());
    // Places the tip 3 pixels below the object's row. For layer 4 with layer 2 at the top and rows
    // of 20 pixels, that is (4 - 2 + 1) * 20 + 3 = 63 below the top of fullRect.
    std::int32_t y = fullRect.y + (object->layer - s.view.displayLayer + 1) * layerHeight + 3;
    if (window != nullptr) {
        window->clientToScreen(x, y);
    }
    Window::ToolTips::show({x, y}, text, 0);
    // Tells endDrag that there is a tip to hide.
    dragTipShown = true;
}

}  // namespace Component
