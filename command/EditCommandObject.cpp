/*
 * Deletes, copies, cuts, pastes and duplicates objects, with the edit service's copyBuffer shared
 * by copy, cut and paste. Cutting fills that buffer first, and the ranges of its objects then tell
 * closeRemovedGaps which frames to close. Pasting measures the buffer and looks for free room
 * before pasteBuffer opens the section; duplicating goes the same way with a buffer of its own, so
 * the copied content survives. Each command makes its changes in one section with one undo group,
 * and saves objects for undo before marking them deleted.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <limits>

#include "command/EditCommandSupport.h"
#include "core/Log.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectAliasData.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

using LayerEntry = LayerObjectManager::LayerEntry;

// The index is 64 bits wide because a buffer layer plus its offset can exceed the int range. An
// index off the layer table gets the manager's entry for -1 instead of failing.
const LayerEntry& entryAt(const LayerObjectManager& layers, std::int64_t index)
{
    if (index < 0 || index > LayerObjectManager::MaxLayerIndex) {
        return layers.getEntry(-1);
    }
    return layers.getEntry(std::int32_t(index));
}

// One layer of a buffer against its scene layer while the paste offset only grows.
struct Lane {
    // Points into the layer manager, so a lane is usable only until the layer lists change.
    const LayerEntry* entry;
    // Both ends are the buffer's own frames; the paste offset is added at each test and not stored
    // here.
    std::int64_t first;
    std::int64_t last;
    // Objects before it start at or before the block's end.
    std::size_t position = 0;
};

// The smallest frame offset, not below the given one, at which no layer of
// the buffer overlaps the object that starts last within its block. The
// offset only grows, so each layer is walked once however often the block is
// moved; testing the layers again from the start after every move would cost
// a search per layer per collision.
std::int64_t findPasteOffset(const LayerObjectManager& layers, const SelectionRange& range,
                             std::int32_t layerOffset, std::int64_t offset)
{
    // For a buffer range 0–9, a first offset of 5 and a scene object at 10–20, the block would
    // cover 5–14 and hit the object. The offset becomes 20 − 0 + 1 = 21, the block then covers
    // 21–30, and 21 is returned.
    std::vector<Lane> lanes;
    lanes.reserve(range.layerRanges.size());
    for (const auto& [layer, span] : range.layerRanges) {
        lanes.push_back({&entryAt(layers, std::int64_t(layer) + layerOffset), span.first, span.second});
    }
    // Counts the layers passed in a row since the last move. The search ends when it reaches the
    // number of lanes, because then every layer has been tested at the same offset. A buffer
    // without layers skips the loop and keeps its offset.
    std::size_t clean = 0;
    std::size_t i = 0;
    while (clean < lanes.size()) {
        Lane& lane = lanes[i];
        const auto& objects = lane.entry->objects;
        const std::int64_t last = lane.last + offset;
        // The position need not go back: a larger offset only moves the block's end later, and the
        // objects are sorted by start.
        while (lane.position < objects.size() && objects[lane.position]->frame.start <= last) {
            ++lane.position;
        }
        if (lane.position > 0 && objects[lane.position - 1]->frame.end >= lane.first + offset) {
            // Every offset up to this one overlaps that object; this layer is tested again.
            offset = std::int64_t(objects[lane.position - 1]->frame.end) - lane.first + 1;
            // A move makes the earlier passes worthless, so the count starts again. The index
            // stays, and the remaining layers follow by wrapping round.
            clean = 0;
            continue;
        }
        ++clean;
        i = (i + 1) % lanes.size();
    }
    return offset;
}

std::int32_t clampToInt(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Takes the buffer by reference, so the same steps serve both the shared copy buffer and the local
// one of duplicateObject. The focus is recorded before the paste.
void pasteBuffer(EditService& edit, ObjectAliasData& buffer, std::int32_t layerOffset, std::int32_t frameOffset)
{
    UpdateSection section = edit.beginUpdateSection();
    section.objectsChanged = true;
    section.objectChanged = true;
    section.timePanelChanged = true;
    section.beginUndoGroup();
    EditCommand::recordFocus(section);
    buffer.pasteInto(section, layerOffset, frameOffset, true);
}

// The layer ranges are cleared first, so that none from an earlier paste of the same buffer
// remain.
void calculateRange(ObjectAliasData& buffer)
{
    buffer.range.layerRanges.clear();
    buffer.range.calculate(buffer.objects);
}

}  // namespace

void EditCommand::deleteObject()
{
    static const char* place = "Edit::EditCommand::deleteObject";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    // Leaving here, before the section is opened, avoids an undo group with nothing in it.
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "delete object num=%d", int(targets.size()));
    UpdateSection section = edit.beginUpdateSection();
    section.objectsChanged = true;
    section.timePanelChanged = true;
    section.objectChanged = true;
    section.beginUndoGroup();
    recordFocus(section);
    auto* undo = CommandSupport::undoService();
    for (const auto& object : targets) {
        if (undo != nullptr) {
            // Saved while the object is still in its undeleted state; after markDeleted the entry
            // would hold the wrong one.
            undo->pushObjectDelete(object);
        }
        markDeleted(section, *object);
    }
    edit.clearSelection(false);
}

void EditCommand::copyObject()
{
    static const char* place = "Edit::EditCommand::copyObject";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "copy object num=%d", int(targets.size()));
    // Copies are made before the buffer is emptied: an effect that cannot be
    // copied leaves the previous content in place.
    ObjectAliasData copies;
    for (const auto& object : targets) {
        copies.pushObject(*object);
    }
    // Just the objects are replaced. The buffer's range still belongs to the former content until
    // pasteObject calculates it anew.
    edit.copyBuffer.objects = std::move(copies.objects);
}

void EditCommand::cutObject(bool closeGap)
{
    static const char* place = "Edit::EditCommand::cutObject";
    auto& edit = CommandSupport::editService(place);
    const auto& scene = *edit.getCurrentScene();
    const auto targets = getTargetObjects(scene);
    if (targets.empty()) {
        return;
    }
    // Both ends must be set for the range to count; a negative value means there is none. With a
    // range, only the parts inside it are cut.
    if (scene.view.selectedFrameStart >= 0 && scene.view.selectedFrameEnd >= 0) {
        System::Log::info(place, "cut range object num=%d", int(targets.size()));
        cutObjectRange(closeGap);
        return;
    }
    System::Log::info(place, "cut object num=%d", int(targets.size()));
    // Must run before the objects are marked deleted and before the selection is cleared, because
    // it looks up the targets again. It also fills the buffer that closeGap reads below.
    copyObject();
    UpdateSection section = edit.beginUpdateSection();
    section.markTimingChanged();
    section.beginUndoGroup();
    recordFocus(section);
    auto* undo = CommandSupport::undoService();
    for (const auto& object : targets) {
        if (undo != nullptr) {
            undo->pushObjectDelete(object);
        }
        markDeleted(section, *object);
    }
    if (closeGap) {
        closeRemovedGaps(section, edit.copyBuffer.objects);
    }
    edit.clearSelection(false);
}

void EditCommand::cutObjectRange(bool closeGap)
{
    static const char* place = "Edit::EditCommand::cutObjectRange";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    // Emptied up front because the pieces are collected one object at a time.
    edit.copyBuffer.objects.clear();
    bool rangeReset = false;
    // Declared outside the block so that the scene can still be reached once the section is gone.
    std::shared_ptr<Scene> scene;
    {
        UpdateSection section = edit.beginUpdateSection();
        section.markTimingChanged();
        section.beginUndoGroup();
        recordFocus(section);
        scene = section.scene;
        auto& view = scene->view;
        const std::int32_t l = view.selectedFrameStart;
        // One past the last selected frame: a selection of 10–19 gives l = 10 and m = 20.
        const std::int32_t m = clampToInt(std::int64_t(view.selectedFrameEnd) + 1);
        auto* undo = CommandSupport::undoService();
        for (const auto& object : targets) {
            const std::int32_t s = object->frame.start;
            const std::int32_t e = object->frame.end;
            // With l = 10 and m = 20, an object at 5–30 crosses both edges and loses its middle,
            // 5–15 loses its tail and 15–30 its head. 12–18 lies inside and goes entirely; 5–9
            // meets no case and stays.
            const bool overStart = s < l && l <= e;
            const bool overEnd = s < m && m <= e;
            if (overStart && overEnd) {
                cutMiddle(section, object, l, m);
            } else if (overStart) {
                cutTail(section, object, l);
            } else if (overEnd) {
                cutHead(section, object, m);
            } else if (l <= s && e < m) {
                // The copy is made before the object is marked deleted, as in cutObject.
                edit.copyBuffer.pushObject(*object);
                if (undo != nullptr) {
                    undo->pushObjectDelete(object);
                }
                markDeleted(section, *object);
            }
        }
        edit.clearSelection(false);
        if (closeGap) {
            closeRemovedGaps(section, edit.copyBuffer.objects);
            const std::int32_t cursor = view.cursorFrame;
            // The cursor follows the closed gap. With l = 10 and m = 20, frame 25 moves to 15, and
            // frame 15, inside the cut, moves to 10. The clamp keeps it within the scene's last
            // frame.
            if (cursor > l) {
                const std::int64_t moved = cursor > m ? std::int64_t(cursor) - (std::int64_t(m) - l) : l;
                view.cursorFrame = std::int32_t(std::clamp<std::int64_t>(moved, 0, scene->layers.lastFrame));
                section.cursorFrameChanged = true;
            }
            rangeReset = resetSelectedFrameRange(*scene);
        }
    }
    // The listeners may open sections of their own: told once the lock is free.
    if (rangeReset) {
        tellSelectedFrameRange(*scene);
    }
}

// Adds every object that touches the selected range on unlocked layers to the selection, then
// cuts. Objects selected earlier stay selected, but the cut touches only what lies in the range.
void EditCommand::cutObjectInRange(bool closeGap)
{
    static const char* place = "Edit::EditCommand::cutObjectInRange";
    auto& edit = CommandSupport::editService(place);
    auto& scene = *edit.getCurrentScene();
    const std::int32_t first = scene.view.selectedFrameStart;
    const std::int32_t last = scene.view.selectedFrameEnd;
    if (first < 0 || last < 0) {
        return;
    }
    auto& layers = scene.layers;
    for (std::int32_t index = 0; index <= layers.lastLayer; ++index) {
        const auto& entry = layers.getEntry(index);
        if (entry.layer->lock) {
            continue;
        }
        for (const auto& object : entry.objects) {
            // Objects are sorted by start, so all later ones begin after the range too.
            if (object->frame.start > last) {
                break;
            }
            // Already selected objects are passed over so that none is added twice.
            if (object->frame.end < first || object->selected) {
                continue;
            }
            scene.view.selection.addObject(object, layers);
        }
    }
    // Both range ends were checked above, so cutObject goes on to cutObjectRange if there are
    // targets.
    cutObject(closeGap);
}

void EditCommand::closeRemovedGaps(UpdateSection& section, const ObjectList& removed)
{
    // The lists are brought up to date first, since the removed objects were only marked deleted
    // until now.
    section.scene->layers.updateLayerObjectList();
    LayerRanges ranges;
    for (const auto& object : removed) {
        // Ranges are grouped by layer with both ends included, so each layer closes its own gaps.
        ranges[object->layer].emplace_back(object->frame.start, object->frame.end);
    }
    closeLayerGaps(section, ranges);
}

void EditCommand::pasteObject(std::int32_t layer, std::int32_t frame)
{
    static const char* place = "Edit::EditCommand::pasteObject";
    auto& edit = CommandSupport::editService(place);
    auto& buffer = edit.copyBuffer;
    if (buffer.objects.empty()) {
        return;
    }
    System::Log::info(place, "paste object num=%d", int(buffer.objects.size()));
    calculateRange(buffer);
    // The buffer's top layer lands on the requested one: with minLayer 2 and layer 5 the offset is
    // 3, and a buffer object on layer 4 goes to 7.
    const std::int32_t layerOffset = clampToInt(std::int64_t(layer) - buffer.range.minLayer);
    // The first try puts the earliest buffer frame on the requested frame; from there the block
    // can only move later, so existing objects are not overwritten.
    const std::int64_t frameOffset = findPasteOffset(edit.getCurrentScene()->layers, buffer.range, layerOffset,
                                                     std::int64_t(frame) - buffer.range.startFrame);
    pasteBuffer(edit, buffer, layerOffset, clampToInt(frameOffset));
}

void EditCommand::pasteObject()
{
    static const char* place = "Edit::EditCommand::pasteObject";
    const auto& view = CommandSupport::editService(place).getCurrentScene()->view;
    pasteObject(view.cursorLayer, view.cursorFrame);
}

void EditCommand::duplicateObject()
{
    static const char* place = "Edit::EditCommand::duplicateObject";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "duplicate object num=%d", int(targets.size()));
    // A local buffer, so duplicating leaves the content of copyBuffer alone.
    ObjectAliasData buffer;
    for (const auto& object : targets) {
        buffer.pushObject(*object);
    }
    calculateRange(buffer);
    // The search starts at the height of the block, so a single layer starts at 0 and layers 1 to
    // 3 start at 2. Lower offsets are not tried.
    std::int32_t layerOffset = buffer.range.maxLayer - buffer.range.minLayer;
    const auto& layers = edit.getCurrentScene()->layers;
    // Each refusal raises the offset by one; past the last layer every layer is free.
    while (!buffer.findFreeLayerOffset(layers, layerOffset)) {
    }
    // Frame offset 0 keeps the copies at the same time as the originals, on other layers.
    pasteBuffer(edit, buffer, layerOffset, 0);
}

}  // namespace Edit
