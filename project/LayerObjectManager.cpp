/*
 * Keeps the layer table: entries indexed by layer, each with a settings record, its objects sorted
 * by start and the control ranges derived from them. Edits change objects at once but mostly just
 * mark entries dirty; updateLayerObjectList later drops the objects that left, sorts, rebuilds the
 * ranges and recomputes lastLayer and lastFrame. The binary searches rely on sorted lists without
 * overlaps, so after an edit that filing must run before lookups. Objects of a file enter through
 * loadObjectIniFile, which picks a free layer and withdraws the object again if reading it fails.
 */
#include "project/LayerObjectManager.h"

#include <algorithm>
#include <cstdlib>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Text.h"
#include "project/Group.h"
#include "project/GroupIdMap.h"
#include "project/Object.h"

namespace Edit {

namespace {

// Stands in for any index outside the table, so readers of getEntry get an empty object list
// instead of a null.
const LayerObjectManager::LayerEntry& sharedEmptyEntry()
{
    static const LayerObjectManager::LayerEntry entry(-1);
    return entry;
}

// Scales section offsets by a ratio, keeping them strictly rising from 1.
std::vector<std::int32_t> scaleOffsets(const std::vector<std::int32_t>& offsets, float ratio)
{
    std::vector<std::int32_t> result;
    result.reserve(offsets.size());
    std::int32_t previous = 0;
    for (std::int32_t offset : offsets) {
        const std::int32_t scaled = std::int32_t(float(offset) * ratio);
        // Offsets 3, 4, 10 at ratio 0.25 truncate to 0, 1, 2 and come out as 1, 2, 3. The last
        // offset can thus land beyond its scaled place, and callers must compare it with the new
        // end.
        previous = std::max(previous + 1, scaled);
        result.push_back(previous);
    }
    return result;
}

// A stable sort by start. Objects moved together arrive after the kept ones
// as one run, rising when done, falling when undone; both merge in linear time.
void sortByStart(std::vector<std::shared_ptr<Object>>& objects)
{
    const auto byStart = [](const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) {
        return a->frame.start < b->frame.start;
    };
    // Everything before middle is already in order; equal starts do not end the run.
    const auto middle = std::is_sorted_until(objects.begin(), objects.end(), byStart);
    if (middle == objects.end()) {
        return;
    }
    const auto notFalling = [](const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) {
        return a->frame.start <= b->frame.start;
    };
    // Only a strictly falling run may be turned round without breaking the order of equal starts.
    if (std::adjacent_find(middle, objects.end(), notFalling) == objects.end()) {
        // Starts 10, 20, 50, 40, 30 split before 40; the tail becomes 30, 40 and the merge below
        // gives 10, 20, 30, 40, 50.
        std::reverse(middle, objects.end());
    } else {
        std::stable_sort(middle, objects.end(), byStart);
    }
    // The merge is stable: among equal starts, objects from the front run stay ahead of those from
    // the tail.
    std::inplace_merge(objects.begin(), middle, objects.end(), byStart);
}

// Copies of one object sort next to each other, among the objects of the same start.
void dropRepeatedObjects(std::vector<std::shared_ptr<Object>>& objects)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        bool repeated = false;
        // Looks back just over kept objects with the same start, which keeps the pass cheap; it
        // finds a copy only because the list was sorted before.
        for (std::size_t j = kept; j-- > 0 && objects[j]->frame.start == objects[i]->frame.start;) {
            if (objects[j] == objects[i]) {
                repeated = true;
                break;
            }
        }
        if (!repeated) {
            if (kept != i) {
                objects[kept] = std::move(objects[i]);
            }
            ++kept;
        }
    }
    objects.resize(kept);
}

}  // namespace

LayerObjectManager::LayerEntry::LayerEntry(std::int32_t index) : layer(std::make_shared<Layer>(index))
{
}

// Position of the first object ending at or after the frame, or the list's size. The search needs
// ends that rise along the list, which sorting by start gives as long as objects do not overlap.
std::size_t LayerObjectManager::LayerEntry::lowerBoundByEnd(std::int32_t frame) const
{
    auto found = std::partition_point(objects.begin(), objects.end(),
                                      [frame](const std::shared_ptr<Object>& object) { return object->frame.end < frame; });
    return std::size_t(found - objects.begin());
}

// Position of the first object starting after the frame; the one before it, if there is one, is
// the last to start at or before the frame.
std::size_t LayerObjectManager::LayerEntry::upperBoundByStart(std::int32_t frame) const
{
    auto found = std::partition_point(objects.begin(), objects.end(),
                                      [frame](const std::shared_ptr<Object>& object) { return object->frame.start <= frame; });
    return std::size_t(found - objects.begin());
}

std::shared_ptr<Object> LayerObjectManager::LayerEntry::getObjectAt(std::int32_t frame) const
{
    const std::size_t position = lowerBoundByEnd(frame);
    // The found object ends late enough; if it has not begun yet, the frame lies in a gap.
    if (position < objects.size() && objects[position]->frame.start <= frame) {
        return objects[position];
    }
    return nullptr;
}

// Among the objects touching from..to, picks the one with an edge closest to the middle. For
// 10..20 the middle is 15: an object 5..12 is 3 away, one at 17..40 is 2 away and wins. On a tie
// the earlier object stays. The sum is taken in 64 bits so that large frames cannot overflow.
std::shared_ptr<Object> LayerObjectManager::LayerEntry::findNearestObject(std::int32_t from, std::int32_t to) const
{
    const std::int64_t middle = (std::int64_t(from) + to) / 2;
    std::shared_ptr<Object> nearest;
    std::int64_t nearestDistance = 0;
    for (std::size_t i = lowerBoundByEnd(from); i < objects.size() && objects[i]->frame.start <= to; ++i) {
        const auto& object = objects[i];
        const std::int64_t distance = std::min(std::llabs(object->frame.start - middle),
                                               std::llabs(object->frame.end - middle));
        if (!nearest || distance < nearestDistance) {
            nearest = object;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void LayerObjectManager::LayerEntry::removeObject(const Object& object)
{
    // Compares addresses, so repeated copies of this one object all go, while others with the same
    // frames stay.
    std::erase_if(objects, [&object](const std::shared_ptr<Object>& item) { return item.get() == &object; });
}

void LayerObjectManager::LayerEntry::resetLayer()
{
    // Makes a new record instead of clearing the old one, which others may still hold, as
    // removeLayer does.
    layer = std::make_shared<Layer>(layer->index);
}

LayerObjectManager::LayerObjectManager()
{
    // Layer 0 exists from the start, and clear() restores it the same way.
    ensureLayer(0);
}

LayerObjectManager::~LayerObjectManager() = default;

void LayerObjectManager::checkLayerIndex(const char* place, std::int32_t index)
{
    if (index < 0 || index > MaxLayerIndex) {
        throw System::makeException(place, "invalid layer index.");
    }
}

// Both ends are inclusive, so start equal to end is a one-frame object. The 64-bit parameters let
// callers pass sums before narrowing them.
void LayerObjectManager::checkObjectRange(const char* place, std::int64_t start, std::int64_t end)
{
    if (start < 0 || end < start || end > MaxFrame) {
        throw System::makeException(place, "invalid object range");
    }
}

const LayerObjectManager::LayerEntry& LayerObjectManager::getEntry(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= entries.size()) {
        return sharedEmptyEntry();
    }
    return *entries[std::size_t(index)];
}

LayerObjectManager::LayerEntry* LayerObjectManager::findEntry(std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= entries.size()) {
        return nullptr;
    }
    return entries[std::size_t(index)].get();
}

std::int32_t LayerObjectManager::getLayerCount() const
{
    return std::int32_t(entries.size());
}

LayerObjectManager::LayerEntry& LayerObjectManager::ensureLayer(std::int32_t index)
{
    checkLayerIndex("Edit::LayerObjectManager::ensureLayer", index);
    while (entries.size() <= std::size_t(index)) {
        // A layer's number is its position, so gaps are filled too: index 5 in a table of two adds
        // four entries. Entries are held by pointer, so references to them survive the growth of
        // the table.
        entries.push_back(std::make_unique<LayerEntry>(std::int32_t(entries.size())));
    }
    return *entries[std::size_t(index)];
}

// Takes the entry after the last used layer and moves it to the index, pushing the layers from
// there on one further. With lastLayer 3 and index 1, entry 4 goes to 1 and the old 1 to 3 become
// 2 to 4. If the move is refused, as for an index outside the table, the new layer stays after the
// last used one. It depends on lastLayer being up to date.
std::shared_ptr<Layer> LayerObjectManager::insertLayer(std::int32_t index, std::shared_ptr<Layer> layer)
{
    std::int32_t position = lastLayer + 1;
    if (position > MaxLayerIndex) {
        throw System::makeException("Edit::LayerObjectManager::insertLayer", "invalid layer index.");
    }
    ensureLayer(position);
    if (moveLayer(position, index)) {
        position = index;
    }
    auto& entry = *entries[std::size_t(position)];
    entry.layer = layer ? std::move(layer) : std::make_shared<Layer>();
    // A record passed in may carry another index, such as the −1 that removeLayer gave it.
    entry.layer->index = position;
    return entry.layer;
}

std::shared_ptr<Layer> LayerObjectManager::removeLayer(std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= entries.size()) {
        throw System::makeException("Edit::LayerObjectManager::removeLayer", "invalid layer index.");
    }
    auto& entry = *entries[std::size_t(index)];
    for (const auto& object : entry.objects) {
        // An object that already carries another layer belongs there and keeps it; here it was
        // just waiting to be dropped.
        if (object->layer == index) {
            object->layer = -1;
        }
    }
    entry.objects.clear();
    entry.rangesDirty = true;
    std::int32_t position = index;
    // A layer below the last used one is emptied in place: moving it up would
    // push the used layers down.
    if (index < lastLayer && moveLayer(index, lastLayer)) {
        // With index 1 and lastLayer 3, the old layers 2 and 3 are now 1 and 2, and the emptied
        // entry stands at 3. lastLayer itself changes at the next filing.
        position = lastLayer;
    }
    auto& moved = *entries[std::size_t(position)];
    // The record taken out lives on only in undo records: −1 tells them it left the table.
    const auto removed = moved.layer;
    // Must come before the index is set to −1: resetLayer copies the index from the old record
    // into the new one.
    moved.resetLayer();
    removed->index = -1;
    return moved.layer;
}

bool LayerObjectManager::moveLayer(std::int32_t from, std::int32_t to)
{
    const auto size = std::int64_t(entries.size());
    if (from == to || from < 0 || to < 0 || from >= size || to >= size) {
        return false;
    }
    // Moves by swapping neighbours: from 1 to 3 swaps 1 with 2, then 2 with 3, so the layers
    // between shift by one and keep their order.
    const std::int32_t step = from < to ? 1 : -1;
    for (std::int32_t i = from; i != to; i += step) {
        const std::int32_t j = i + step;
        std::swap(entries[std::size_t(i)], entries[std::size_t(j)]);
        for (std::int32_t position : {i, j}) {
            auto& entry = *entries[std::size_t(position)];
            // Read before the next line overwrites it, as the loop below compares the objects'
            // layers with it.
            const std::int32_t oldIndex = entry.layer->index;
            entry.layer->index = position;
            // Objects waiting to leave this entry already carry another layer.
            for (const auto& object : entry.objects) {
                if (object->layer == oldIndex) {
                    object->layer = position;
                }
            }
        }
    }
    return true;
}

void LayerObjectManager::clear()
{
    for (const auto& entry : entries) {
        for (const auto& object : entry->objects) {
            // Objects can outlive the table through other references; −1 marks them as not filed,
            // and Group::getObjects skips them.
            object->layer = -1;
        }
    }
    entries.clear();
    ensureLayer(0);
    updateLayerObjectList();
}

// Makes an object with its first effect and answers its position in the layer's list, which holds
// until the next filing sorts that list. Both checks run before ensureLayer, so refused arguments
// do not enlarge the table.
std::size_t LayerObjectManager::createObject(const std::wstring& effectName, std::int32_t layer, std::int32_t start,
                                             std::int32_t end)
{
    checkLayerIndex("Edit::LayerObjectManager::createObject", layer);
    checkObjectRange("Edit::LayerObjectManager::createObject", start, end);
    auto& entry = ensureLayer(layer);
    entry.sortDirty = true;
    auto object = std::make_shared<Object>(layer, start, end);
    entry.objects.push_back(object);
    try {
        object->addEffect(effectName);
    } catch (...) {
        // Without this a failed effect would leave an object with an unfinished effect list in the
        // layer.
        entry.removeObject(*object);
        object->layer = -1;
        throw;
    }
    // Ranges are built from control objects alone, so other objects leave them valid.
    if (object->effects.controlObject) {
        entry.rangesDirty = true;
    }
    return entry.objects.size() - 1;
}

std::size_t LayerObjectManager::addObject(std::int32_t layer, std::int32_t start, std::int32_t end)
{
    checkLayerIndex("Edit::LayerObjectManager::addObject", layer);
    checkObjectRange("Edit::LayerObjectManager::addObject", start, end);
    auto& entry = ensureLayer(layer);
    entry.sortDirty = true;
    // The object has no effects yet, so whether it will be a control object is unknown; the ranges
    // are rebuilt in any case.
    entry.rangesDirty = true;
    entry.objects.push_back(std::make_shared<Object>(layer, start, end));
    return entry.objects.size() - 1;
}

// Tries the given layer, then each higher index, until one holds no object sharing a frame with
// start..end. An object at 0..9 blocks 9..20 but not 10..20. An index beyond the table reads as an
// empty entry and counts as free; nothing is created here.
std::int32_t LayerObjectManager::findFreeLayer(const char* place, std::int32_t layer, std::int32_t start,
                                               std::int32_t end) const
{
    if (layer < 0 || layer > MaxLayerIndex) {
        return layer;  // refused where the object is made
    }
    for (std::int32_t index = layer; index <= MaxLayerIndex; ++index) {
        const LayerEntry& entry = getEntry(index);
        // While a file is read its objects are not filed yet, and taken-out ones may remain.
        const bool overlap = std::any_of(entry.objects.begin(), entry.objects.end(), [&](const auto& object) {
            return object->layer == index && object->frame.start <= end && start <= object->frame.end;
        });
        if (!overlap) {
            if (index != layer) {
                // The message counts layers from 1, the table from 0.
                System::Log::warn(place, "object overlap; moved from layer %d to layer %d", layer + 1, index + 1);
            }
            return index;
        }
    }
    throw System::makeException(place, "object overlap");
}

// Moves an object to a layer without taking it out of the old list; the next filing drops it
// there, so moving many objects costs one pass per list. An object that is not filed, with layer
// −1, has no old entry and is just added.
void LayerObjectManager::setObjectLayer(const std::shared_ptr<Object>& object, std::int32_t layer)
{
    checkLayerIndex("Edit::LayerObjectManager::setObjectLayer", layer);
    auto& target = ensureLayer(layer);
    const bool control = object->effects.controlObject;
    const std::int32_t oldLayer = object->layer;
    if (auto* old = findEntry(oldLayer)) {
        old->removeDirty = true;
        old->rangesDirty = old->rangesDirty || control;
    }
    object->layer = layer;
    // An object coming from another layer may still sit in this list, waiting
    // for a filing; the filing drops the second copy. Searching here would make
    // moving every object of a scene quadratic.
    if (oldLayer != layer
        || std::find(target.objects.begin(), target.objects.end(), object) == target.objects.end()) {
        target.objects.push_back(object);
    }
    target.sortDirty = true;
    target.rangesDirty = target.rangesDirty || control;
}

// Call after an object's frames changed: its place in the sorted list may be wrong, and a control
// object's range is outdated. An object without an entry marks nothing.
void LayerObjectManager::markResized(const Object& object)
{
    if (auto* entry = findEntry(object.layer)) {
        entry->sortDirty = true;
        entry->rangesDirty = entry->rangesDirty || object.effects.controlObject;
    }
}

std::int32_t LayerObjectManager::getNextLimit(const Object& object) const
{
    if (object.frame.end >= MaxFrame) {
        return MaxFrame;
    }
    const auto& entry = getEntry(object.layer);
    const std::size_t next = entry.lowerBoundByEnd(object.frame.end + 1);
    if (next < entry.objects.size()) {
        return entry.objects[next]->frame.start - 1;
    }
    return MaxFrame;
}

// Sets the length of an object without section points; one with points is left as it is. keepEnd
// chooses which edge moves: 10..19 set to length 5 becomes 10..14, or 15..19 with keepEnd. Growth
// stops at the neighbour on that side or at the limits of the frame range.
void LayerObjectManager::setObjectLength(Object& object, std::int32_t length, bool keepEnd)
{
    auto& frame = object.frame;
    if (!frame.sectionOffsets.empty()) {
        return;
    }
    // The span is one less than the length, as both ends are inclusive; lengths below 2 give a
    // single frame.
    const std::int64_t span = std::min<std::int64_t>(length < 2 ? 0 : std::int64_t(length) - 1, MaxFrame);
    const std::int64_t current = frame.getSpan();
    if (span == current) {
        return;
    }
    if (span < current) {
        if (keepEnd) {
            frame.start = std::int32_t(frame.end - span);
        } else {
            frame.end = std::int32_t(frame.start + span);
        }
        return;
    }
    if (keepEnd) {
        std::int64_t start = std::max<std::int64_t>(frame.end - span, 0);
        const auto& entry = getEntry(object.layer);
        // The object before this position is the last one starting earlier. Growing 50..59 to
        // length 30 asks for start 30; with a neighbour ending at 34 it becomes 35.
        const std::size_t position = entry.upperBoundByStart(frame.start - 1);
        if (position > 0) {
            const std::int32_t previousEnd = entry.objects[position - 1]->frame.end;
            if (start <= previousEnd) {
                start = std::int64_t(previousEnd) + 1;
            }
        }
        // Growing must not shorten the object, so the start can move to the left but not to the
        // right; the other branch guards the end likewise.
        frame.start = std::int32_t(std::min<std::int64_t>(start, frame.start));
    } else {
        const std::int64_t end = std::min<std::int64_t>(frame.start + span, getNextLimit(object));
        frame.end = std::int32_t(std::max<std::int64_t>(end, frame.end));
    }
}

void LayerObjectManager::setObjectLengthScaled(Object& object, std::int32_t length)
{
    auto& frame = object.frame;
    const std::int64_t newEnd = std::min<std::int64_t>(std::int64_t(frame.start) + length - 1, getNextLimit(object));
    if (newEnd == frame.end) {
        return;
    }
    // A one-frame object has span 0; the 1 in its place avoids a division by zero.
    const float ratio = float(newEnd - frame.start) / float(std::max<std::int64_t>(frame.getSpan(), 1));
    auto offsets = scaleOffsets(frame.sectionOffsets, ratio);
    const std::int64_t last = offsets.empty() ? 0 : offsets.back();
    // The end must lie behind the last point, so it can come out later than asked when the points
    // were pushed apart. Without points the object still keeps two frames.
    const std::int64_t end = std::max<std::int64_t>(frame.start + 1 + last, newEnd);
    // Checked before anything is assigned, so a refused range leaves the object as it was.
    checkObjectRange("Edit::LayerObjectManager::setObjectLengthScaled", frame.start, end);
    frame.sectionOffsets = std::move(offsets);
    frame.end = std::int32_t(end);
    markResized(object);
}

void LayerObjectManager::setSectionLength(Object& object, std::int32_t section, std::int32_t length, bool keepEnd)
{
    auto& frame = object.frame;
    auto& offsets = frame.sectionOffsets;
    // The number of sections is one more than the number of offsets, so an index equal to that
    // number names the last section.
    if (section < 0 || std::size_t(section) > offsets.size()) {
        return;
    }
    const std::size_t s = std::size_t(section);
    const std::int64_t sectionLength = frame.getSectionSpan(section);
    std::int64_t newEnd = std::int64_t(frame.end) + (std::int64_t(length) - sectionLength);
    newEnd = std::min<std::int64_t>(newEnd, getNextLimit(object));
    std::int64_t delta = newEnd - frame.end;
    // A section keeps at least one frame, so the offsets stay rising.
    delta = std::max<std::int64_t>(delta, 1 - sectionLength);
    // Offset s closes section s, so it and the later ones move while earlier points stay. With
    // offsets 10 and 20, section 1 and delta 5, they become 10 and 25, and the end moves by 5.
    for (std::size_t i = s; i < offsets.size(); ++i) {
        offsets[i] = std::int32_t(offsets[i] + delta);
    }
    // keepEnd counts just for shrinking; a longer section pushes the end to the right either way.
    if (keepEnd && delta < 0) {
        // Shrinks from the left: points from s on keep their frames.
        frame.start = std::int32_t(frame.start - delta);
    } else {
        frame.end = std::int32_t(frame.end + delta);
    }
    markResized(object);
}

// Puts the object at a given start and end. If the span is unchanged or there are no points, the
// offsets stay as they are; otherwise they are scaled to fit before the new end.
void LayerObjectManager::updateObjectFrameSection(Object& object, std::int32_t start, std::int32_t end)
{
    static const char* place = "Edit::LayerObjectManager::updateObjectFrameSection";
    checkObjectRange(place, start, end);
    auto& frame = object.frame;
    const std::int64_t span = std::int64_t(end) - start;
    const std::int64_t oldSpan = frame.getSpan();
    if (frame.sectionOffsets.empty() || span == oldSpan) {
        frame.start = start;
        frame.end = end;
        markResized(object);
        return;
    }
    // Every point needs a frame of its own before the end.
    if (span > std::int64_t(frame.sectionOffsets.size())) {
        // Tries the full ratio first, then smaller ones, because the one-frame spacing can push
        // the last point onto the end. Offsets 98 and 99 of span 100, put into span 10, first give
        // 9 and 10, which is too far; n = 9 gives 8 and 9. At n = 0 the offsets are 1, 2 and so on
        // up to their number, which is below the span, so the loop finds a fit.
        for (std::int64_t n = span; n >= 0; --n) {
            const float ratio = float(n) / float(std::max<std::int64_t>(oldSpan, 1));
            auto offsets = scaleOffsets(frame.sectionOffsets, ratio);
            if (std::int64_t(start) + offsets.back() < end) {
                frame.sectionOffsets = std::move(offsets);
                frame.start = start;
                frame.end = end;
                markResized(object);
                return;
            }
        }
    }
    // Reached when there are too many points for the span; the object is unchanged.
    throw System::makeException(place, "invalid object range");
}

// Files the pending edits of every entry and recomputes the last used layer and frame. Entries
// without a dirty mark skip the costly steps.
void LayerObjectManager::updateLayerObjectList()
{
    lastLayer = 0;
    lastFrame = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto& entry = *entries[i];
        const auto index = std::int32_t(i);
        // Removal comes first, so that the sort, the ranges and the last frame see just the
        // objects that belong here.
        if (entry.removeDirty) {
            std::erase_if(entry.objects, [index](const std::shared_ptr<Object>& object) { return object->layer != index; });
            entry.removeDirty = false;
        }
        if (entry.sortDirty) {
            sortByStart(entry.objects);
            // setObjectLayer may have added an object that was still in this list; its copies
            // share a start and stand close together after the sort.
            dropRepeatedObjects(entry.objects);
            entry.sortDirty = false;
        }
        if (entry.rangesDirty) {
            entry.controlRanges.clear();
            for (const auto& object : entry.objects) {
                if (object->effects.controlObject) {
                    // A count of 0 means every following layer; stored as AllLayers, it lets
                    // forEachControlRange treat it as a plain number. The ranges follow the list's
                    // order, which that method's search needs.
                    const std::int32_t count = object->effects.getLayerRangeValue();
                    entry.controlRanges.push_back({object->frame.start, object->frame.end, count == 0 ? AllLayers : count});
                }
            }
            entry.rangesDirty = false;
        }
        if (!entry.objects.empty()) {
            // Without overlaps, the object that starts last also ends last, so looking at the back
            // is enough.
            lastFrame = std::max(lastFrame, entry.objects.back()->frame.end);
            lastLayer = index;
        }
    }
}

// Reports the control ranges on layers before the target that touch first..last and reach the
// target. A range on layer 2 with count 3 covers layers 3 to 5; the callback's last argument is
// true for target 5, the final layer covered, and false for 3 and 4. It reads the ranges as last
// filed, so pending edits do not show.
void LayerObjectManager::forEachControlRange(std::int32_t target, std::int32_t first, std::int32_t last,
                                             const ControlRangeCallback& callback) const
{
    const std::int32_t layers = std::min<std::int32_t>(target, std::int32_t(entries.size()));
    for (std::int32_t i = 0; i < layers; ++i) {
        const auto& ranges = entries[std::size_t(i)]->controlRanges;
        auto range = std::partition_point(ranges.begin(), ranges.end(),
                                          [first](const ControlRange& item) { return item.end < first; });
        for (; range != ranges.end() && range->start <= last; ++range) {
            const std::int64_t reach = std::int64_t(i) + range->layerCount;
            if (reach >= target) {
                callback(range->start, range->end, reach == target);
            }
        }
    }
}

namespace {

constexpr const char* kLoadPlace = "Edit::LayerObjectManager::loadObjectIniFile";

[[noreturn]] void raiseFrameList(const char* message, const System::IniFile::SectionRef& section)
{
    throw System::makeException(kLoadPlace, message, System::wideToUtf8(section.getKeyDescription("frame")));
}

// A frame of the `frame` list: an integer the model can hold.
std::int32_t readFrame(const System::IniFile::VALUE& value, const System::IniFile::SectionRef& section)
{
    const std::int32_t frame = value.toInt();
    if (frame < 0 || frame > LayerObjectManager::MaxFrame) {
        raiseFrameList("invalid frame number list.", section);
    }
    return frame;
}

}  // namespace

// Writes one object as a section, leaving out scene 0, a missing focus and a missing group. The
// same GroupIdMap must serve the whole file, or members of one group could get different numbers.
void LayerObjectManager::saveObject(System::IniFile::Save& writer, std::int32_t sceneNumber,
                                    const std::string& sectionName, const Object& object, GroupIdMap& groups,
                                    const Object* focusObject)
{
    writer.writeSection(sectionName);
    writer.writeValue("layer", std::to_string(object.layer));
    if (sceneNumber != 0) {
        writer.writeValue("scene", std::to_string(sceneNumber));
    }
    if (focusObject == &object) {
        writer.writeValue("focus", std::string("1"));
    }
    object.saveFrame(writer);
    object.saveFlags(writer);
    if (object.group) {
        writer.writeValue("group", std::to_string(groups.getNumber(*object.group)));
    }
    object.saveEffects(writer, sectionName);
}

std::shared_ptr<Object> LayerObjectManager::loadObjectIniFile(System::IniFile& file, const std::string& sectionName,
                                                              GroupIdMap& groups)
{
    const auto section = file.getSection(sectionName);
    const std::int32_t layerIndex = section.getValue("layer").toInt();
    const auto pieces = section.getValue("frame").split(",");
    if (pieces.size() < 2) {
        raiseFrameList("not enough frame number list.", section);
    }
    const std::int32_t start = readFrame(pieces.front(), section);
    const std::int32_t end = readFrame(pieces.back(), section);
    if (end < start) {
        raiseFrameList("invalid frame number list.", section);
    }
    // Two objects never share a frame of one layer: a later one moves down as a paste would.
    const std::int32_t layer = findFreeLayer(kLoadPlace, layerIndex, start, end);
    const std::size_t position = addObject(layer, start, end);
    auto& entry = *findEntry(layer);
    // A copy of the pointer, so the object is still alive in the catch block after its entry lets
    // go of it.
    const auto object = entry.objects[position];
    try {
        object->loadFlags(section);
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
            const std::int32_t point = readFrame(pieces[i], section);
            // A point must lie strictly between start and end, so neither edge can be given twice.
            if (point <= start || point >= end || !object->isInsideSection(point)) {
                raiseFrameList("invalid frame number list.", section);
            }
            object->addSection(point, {});
        }
        const std::int32_t number = section.findValue("group").toInt(0);
        if (number != 0) {
            object->setGroup(groups.getGroup(number));
        }
        object->loadEffectIniFile(file, sectionName);
    } catch (...) {
        // Takes the half-read object out of its layer and its group before passing the error on. A
        // layer entry that addObject created stays in the table.
        entry.removeObject(*object);
        object->layer = -1;
        object->removeGroup();
        throw;
    }
    return object;
}

}  // namespace Edit
