/*
 * Buffers copies of objects and files them into a scene at shifted layers and frames. pushObject
 * fills the object list, while the fit checks read the layer spans in range, which pushObject does
 * not touch. A failed check moves its offset on and returns false, so a caller repeats it until it
 * succeeds. pasteInto validates everything and copies the effects before it places the first
 * object; the buffered objects stay for another paste, but the layer spans are emptied.
 */
#include "project/ObjectAliasData.h"

#include <algorithm>
#include <limits>

#include "core/Exception.h"
#include "core/Singleton.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/GroupIdMap.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

constexpr const char* PastePlace = "Edit::ObjectAliasData::pasteInto";

// Offsets come from callers unchecked; sums are taken in 64 bits.
const LayerObjectManager::LayerEntry& entryAt(const LayerObjectManager& layers, std::int64_t index)
{
    // Tested before narrowing, so an index beyond 32 bits cannot wrap round to a real layer;
    // whatever lies outside is looked up as entry −1.
    if (index < 0 || index > LayerObjectManager::MaxLayerIndex) {
        return layers.getEntry(-1);
    }
    return layers.getEntry(std::int32_t(index));
}

// The object of the entry that starts last at or before the frame, or null.
const Object* lastStartingBy(const LayerObjectManager::LayerEntry& entry, std::int64_t frame)
{
    if (frame < 0) {
        return nullptr;
    }
    // A shifted span may end past the 32-bit range; capping it keeps the narrowed frame from
    // turning negative.
    const auto clamped = std::int32_t(std::min<std::int64_t>(frame, std::numeric_limits<std::int32_t>::max()));
    const std::size_t position = entry.upperBoundByStart(clamped);
    return position == 0 ? nullptr : entry.objects[position - 1].get();
}

// The reference points into the current scene, so it is for use within the call and not for
// keeping.
const LayerObjectManager& currentLayers()
{
    auto* edit = System::Singleton<EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        throw System::makeException("Edit::ObjectAliasData::canPasteAt", "no current scene.");
    }
    return edit->getCurrentScene()->layers;
}

}  // namespace

// The constructor gives the copy a serial of its own, and the selected and marked flags stay at
// their defaults.
void ObjectAliasData::pushObject(const Object& object)
{
    auto copy = std::make_shared<Object>(object.layer, object.frame.start, object.frame.end);
    copy->clipping = object.clipping;
    copy->camera = object.camera;
    copy->groupControl = object.groupControl;
    copy->name = object.name;
    copy->frame.sectionOffsets = object.frame.sectionOffsets;
    object.effects.copyTo(copy->effects);
    // Refers to the group without joining it: the group's members stay the scene's.
    copy->group = object.group;
    objects.push_back(std::move(copy));
}

// Objects and spans go together; spans left behind would still be tested for a fit.
void ObjectAliasData::clear()
{
    objects.clear();
    range = SelectionRange();
}

bool ObjectAliasData::canPasteAt(std::int32_t layerOffset, std::int32_t& frameOffset) const
{
    return canPasteAt(currentLayers(), layerOffset, frameOffset);
}

// One object per layer is tested, which relies on a layer holding its objects in start order
// without overlap. If the span 10 to 19 meets an object at 5 to 24, the offset goes from 0 to 24 −
// 10 + 1 = 15 and the span to 25 to 34. The new offset is greater than the old one, so repeated
// calls move forward. The first clash ends the call, so the other layers are still untested at the
// new offset.
bool ObjectAliasData::canPasteAt(const LayerObjectManager& layers, std::int32_t layerOffset,
                                 std::int32_t& frameOffset) const
{
    for (const auto& [layer, span] : range.layerRanges) {
        const auto& entry = entryAt(layers, std::int64_t(layer) + layerOffset);
        const std::int64_t first = std::int64_t(span.first) + frameOffset;
        const std::int64_t last = std::int64_t(span.second) + frameOffset;
        const Object* before = lastStartingBy(entry, last);
        if (before != nullptr && before->frame.end >= first) {
            // Every offset up to here overlaps this object on this layer.
            frameOffset = std::int32_t(std::int64_t(before->frame.end) - span.first + 1);
            return false;
        }
    }
    return true;
}

bool ObjectAliasData::findFreeLayerOffset(std::int32_t& layerOffset) const
{
    return findFreeLayerOffset(currentLayers(), layerOffset);
}

// Spans are tested without any frame offset. A clash shows only that this layer offset fails, so
// it goes up one step and all the spans have to be tested again.
bool ObjectAliasData::findFreeLayerOffset(const LayerObjectManager& layers, std::int32_t& layerOffset) const
{
    for (const auto& [layer, span] : range.layerRanges) {
        const auto& entry = entryAt(layers, std::int64_t(layer) + layerOffset);
        const Object* before = lastStartingBy(entry, span.second);
        if (before != nullptr && before->frame.end >= span.first) {
            ++layerOffset;
            return false;
        }
    }
    return true;
}

void ObjectAliasData::paste(std::int32_t layerOffset, std::int32_t frameOffset)
{
    auto* edit = System::Singleton<EditService>::getInstance();
    if (edit == nullptr) {
        throw System::makeException("Edit::ObjectAliasData::paste", "no current scene.");
    }
    // A local, so it lasts for the whole of pasteInto, whether that returns or throws.
    UpdateSection section = edit->beginUpdateSection();
    section.objectsChanged = true;
    section.objectChanged = true;
    section.timePanelChanged = true;
    pasteInto(section, layerOffset, frameOffset, true);
}

// Works in passes: check the bounds, copy the effects, then place. An empty buffer places nothing
// and returns null, though an undo group is still begun.
std::shared_ptr<Object> ObjectAliasData::pasteInto(UpdateSection& section, std::int32_t layerOffset,
                                                   std::int32_t frameOffset, bool setFocus)
{
    if (!section.scene) {
        throw System::makeException(PastePlace, "no current scene.");
    }
    // Checked whole first, so that a paste is never left half done.
    for (const auto& object : objects) {
        // Once these 64-bit sums have passed, the 32-bit additions in the placing loop are known
        // to fit.
        const std::int64_t layer = std::int64_t(object->layer) + layerOffset;
        if (layer < 0 || layer > LayerObjectManager::MaxLayerIndex) {
            throw System::makeException(PastePlace, "invalid layer index.");
        }
        const std::int64_t start = std::int64_t(object->frame.start) + frameOffset;
        const std::int64_t end = std::int64_t(object->frame.end) + frameOffset;
        if (start < 0 || end > LayerObjectManager::MaxFrame) {
            throw System::makeException(PastePlace, "invalid frame number list.");
        }
    }
    // Effects are copied before the first object is filed: a definition gone
    // since the copy (a removed script) fails the paste as a whole.
    std::vector<EffectManager> effects(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i]->effects.copyTo(effects[i]);
    }

    // Begun after the checks and copies, so a refused paste opens no undo group.
    section.beginUndoGroup();
    section.objectsChanged = true;
    // May be null; the objects are then placed without undo records.
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    auto& layers = section.scene->layers;
    GroupIdMap groups;
    std::shared_ptr<Object> first;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Object& source = *objects[i];
        const std::int32_t layer = source.layer + layerOffset;
        const std::size_t position =
            layers.addObject(layer, source.frame.start + frameOffset, source.frame.end + frameOffset);
        // Fetched at once and held as a shared pointer, because the next addObject on this layer
        // may shift positions.
        const auto object = layers.findEntry(layer)->objects[position];
        object->clipping = source.clipping;
        object->camera = source.camera;
        object->groupControl = source.groupControl;
        object->name = source.name;
        object->frame.sectionOffsets = source.frame.sectionOffsets;
        // Taken from the prepared copies and not from the buffer, whose objects remain complete
        // for a further paste.
        object->effects.list = std::move(effects[i].list);
        object->effects.controlObject = effects[i].controlObject;
        if (undo != nullptr) {
            undo->pushObjectCreate(object);
        }
        // The map lives for this one paste, so group numbers are matched among the pasted objects
        // only. The undo record is pushed while the object is still ungrouped, ahead of setGroup.
        if (source.group) {
            const std::int32_t number = groups.getNumber(*source.group);
            if (undo != nullptr) {
                undo->pushObjectGroup(object);
            }
            object->setGroup(groups.getGroup(number));
        }
        if (!first) {
            first = object;
        }
    }
    // Here first means first in the buffer, not earliest on the timeline. The change flag is
    // raised only when the focus really moves.
    if (setFocus && first && section.scene->view.focusObject != first) {
        section.scene->view.focusObject = first;
        section.focusChanged = true;
    }
    // With no spans left both fit checks answer true for any offset, so range has to be filled
    // again before the next check.
    range.layerRanges.clear();
    return first;
}

}  // namespace Edit
