/*
 * Lines up the selected objects of several layers with one base layer, or spreads objects evenly
 * inside their own span. Each command measures the selection first, then opens an update section
 * with one undo group and works layer by layer from those earlier measurements. The start and end
 * alignments resize one object per layer through clampNewStart and clampNewEnd, while the move
 * alignments pack a run of objects and shift it as a block. An undo record is pushed before an
 * object's frame is touched, because the record is made from the object itself.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "command/EditCommandSupport.h"
#include "core/Log.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/SelectionRange.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

using LayerEntry = LayerObjectManager::LayerEntry;

// The selection's extent as it was before the command changed anything.
struct AlignInput {
    // The layer the others are aligned to; baseStart and baseEnd are the extent of its selected
    // objects, both ends inclusive.
    std::int32_t baseLayer = 0;
    std::int32_t baseStart = 0;
    std::int32_t baseEnd = 0;
    // Layer, lowest selected start, highest selected end; ascending layers, so
    // the undo records come in a fixed order.
    struct Span {
        std::int32_t layer;
        std::int32_t start;
        std::int32_t end;
    };
    std::vector<Span> spans;
};

// Returns false when there is nothing to align, and callers then leave before opening an update
// section.
bool collectAlignInput(const Scene& scene, const std::shared_ptr<Object>& reference, AlignInput& input)
{
    const auto& selected = scene.view.selection.objects;
    if (selected.empty()) {
        return false;
    }
    SelectionRange range;
    range.calculate(selected);
    // The reference object picks the base layer only while it is selected itself; otherwise the
    // last object of the selection list decides.
    input.baseLayer = reference && reference->selected ? reference->layer : selected.back()->layer;
    const auto base = range.layerRanges.find(input.baseLayer);
    if (base == range.layerRanges.end()) {
        return false;
    }
    input.baseStart = base->second.first;
    input.baseEnd = base->second.second;
    for (const auto& [layer, span] : range.layerRanges) {
        input.spans.push_back({layer, span.first, span.second});
    }
    std::sort(input.spans.begin(), input.spans.end(),
              [](const AlignInput::Span& a, const AlignInput::Span& b) { return a.layer < b.layer; });
    return true;
}

// The flags and the undo group of every alignment's transaction.
void prepareAlignSection(UpdateSection& section)
{
    section.markTimingChanged();
    section.beginUndoGroup();
}

// Must run before the object is changed, since the undo service receives the live object. Without
// an undo service the edit goes ahead unrecorded.
void recordUpdate(const std::shared_ptr<Object>& object)
{
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushObjectUpdate(object);
    }
}

// Section points keep their frames when only the start moves.
void setStartKeepingPoints(Object& object, std::int32_t start)
{
    // Offsets are relative to the start, so they shrink by what the start gains. With start 10 and
    // offsets 5 and 12 the points lie at 15 and 22; moving the start to 13 gives offsets 2 and 9,
    // still 15 and 22.
    const std::int32_t delta = start - object.frame.start;
    for (auto& offset : object.frame.sectionOffsets) {
        offset -= delta;
    }
    object.frame.start = start;
}

// Section offsets are relative to the start, so they need no change here and the points travel
// with the object. The length stays the same.
void moveWhole(Object& object, std::int32_t shift)
{
    object.frame.start += shift;
    object.frame.end += shift;
}

// Positions [first, last) of the layer's objects overlapping the span; the list is filed by start.
std::pair<std::size_t, std::size_t> findSpanObjects(const LayerEntry& entry, std::int32_t start, std::int32_t end)
{
    // Begins at the first object that ends at or after the span's start; the loop then takes
    // objects until one starts beyond the span. Unselected objects lying between selected ones are
    // therefore included, and first equals last when nothing overlaps.
    const std::size_t first = entry.lowerBoundByEnd(start);
    std::size_t last = first;
    while (last < entry.objects.size() && entry.objects[last]->frame.start <= end) {
        ++last;
    }
    return {first, last};
}

// The body shared by the five alignments: input, log line, transaction, then
// each layer's own step.
template <class PerLayer>
void runAlignment(const char* place, const char* operation, const std::shared_ptr<Object>& reference,
                  const PerLayer& perLayer)
{
    auto& edit = CommandSupport::editService(place);
    AlignInput input;
    if (!collectAlignInput(*edit.getCurrentScene(), reference, input)) {
        return;
    }
    System::Log::info(place, "%s layer=%d start=%d end=%d", operation, input.baseLayer, input.baseStart,
                      input.baseEnd);
    // Opened only once the input is known to be usable, so an empty selection leaves no undo group
    // behind.
    UpdateSection section = edit.beginUpdateSection();
    prepareAlignSection(section);
    auto& layers = section.scene->layers;
    for (const auto& span : input.spans) {
        if (auto* entry = layers.findEntry(span.layer)) {
            // The base layer is passed in as well. The start and end alignments skip it
            // themselves, while the move alignments use the call to close its gaps.
            perLayer(section, *entry, span, input);
        }
    }
}

}  // namespace

// Limits a new start to the room the object has. Moving earlier stops right after the previous
// object: with that one ending at 6, a wanted 3 becomes 7. Moving later stops before the first
// section point, or on the end frame if there are no points, so at least one frame remains.
std::int32_t EditCommand::clampNewStart(const LayerObjectManager::LayerEntry& entry, const Object& object,
                                        std::int32_t wanted)
{
    const auto& frame = object.frame;
    if (wanted < frame.start) {
        // Searching for start - 1 leaves the object itself out, so position - 1 is the neighbour
        // before it and position 0 means there is none.
        const std::size_t position = entry.upperBoundByStart(frame.start - 1);
        if (position > 0) {
            const std::int32_t previousEnd = entry.objects[position - 1]->frame.end;
            if (previousEnd >= wanted) {
                return previousEnd + 1;
            }
        }
    } else if (wanted > frame.start) {
        // The first frame that is not allowed. For an object at 10 to 20 it is 21 without points,
        // so a wanted 25 becomes 20; with a first offset of 4 it is 14, so a wanted 18 becomes 13.
        const std::int32_t limit = frame.sectionOffsets.empty() ? frame.end + 1
                                                                : frame.start + frame.sectionOffsets.front();
        if (wanted >= limit) {
            return limit - 1;
        }
    }
    return wanted;
}

// The counterpart of clampNewStart for the end frame. Growing stops one frame before the next
// object: if that starts at 31, a wanted 40 becomes 30. Shrinking stops one frame after the last
// section point, or on the start frame if there are no points.
std::int32_t EditCommand::clampNewEnd(const LayerObjectManager::LayerEntry& entry, const Object& object,
                                      std::int32_t wanted)
{
    const auto& frame = object.frame;
    if (wanted > frame.end) {
        // Searching for end + 1 passes over the object itself and finds the next one to end after
        // it.
        const std::size_t position = entry.lowerBoundByEnd(frame.end + 1);
        if (position < entry.objects.size()) {
            const std::int32_t nextStart = entry.objects[position]->frame.start;
            if (wanted >= nextStart) {
                return nextStart - 1;
            }
        }
    } else if (wanted < frame.end) {
        const bool points = !frame.sectionOffsets.empty();
        // With start 10 and a last offset of 8 the point lies at 18, so a wanted end of 15 becomes
        // 19. Without points the same object could shrink to the single frame 10.
        const std::int32_t last = points ? frame.start + frame.sectionOffsets.back() : frame.start;
        if (last >= wanted) {
            return points ? last + 1 : last;
        }
    }
    return wanted;
}

// Changes only the start of the first selected object in each other layer. Its end and section
// points keep their frames, so the object grows or shrinks.
void EditCommand::alignObjectStart(const std::shared_ptr<Object>& reference)
{
    runAlignment("Edit::EditCommand::alignObjectStart", "align object start", reference,
                 [](UpdateSection& section, LayerEntry& entry, const AlignInput::Span& span, const AlignInput& input) {
                     if (span.layer == input.baseLayer) {
                         return;
                     }
                     const auto object = entry.getObjectAt(span.start);
                     // An object already in line is left out of the undo group.
                     if (!object || object->frame.start == input.baseStart) {
                         return;
                     }
                     recordUpdate(object);
                     setStartKeepingPoints(*object, clampNewStart(entry, *object, input.baseStart));
                     markMoved(section, *object);
                 });
}

// Resizes the last selected object of each other layer at its end. Section offsets count from the
// start, so they need no correction.
void EditCommand::alignObjectEnd(const std::shared_ptr<Object>& reference)
{
    runAlignment("Edit::EditCommand::alignObjectEnd", "align object end", reference,
                 [](UpdateSection& section, LayerEntry& entry, const AlignInput::Span& span, const AlignInput& input) {
                     if (span.layer == input.baseLayer) {
                         return;
                     }
                     const auto object = entry.getObjectAt(span.end);
                     if (!object || object->frame.end == input.baseEnd) {
                         return;
                     }
                     recordUpdate(object);
                     object->frame.end = clampNewEnd(entry, *object, input.baseEnd);
                     markMoved(section, *object);
                 });
}

void EditCommand::alignObjectStartEnd(const std::shared_ptr<Object>& reference)
{
    runAlignment("Edit::EditCommand::alignObjectStartEnd", "align object start end", reference,
                 [](UpdateSection& section, LayerEntry& entry, const AlignInput::Span& span, const AlignInput& input) {
                     if (span.layer == input.baseLayer) {
                         return;
                     }
                     // Only the object at the start of the layer's span is fitted to the base
                     // extent; further selected objects in that layer stay as they are.
                     const auto object = entry.getObjectAt(span.start);
                     if (!object) {
                         return;
                     }
                     recordUpdate(object);
                     auto& frame = object->frame;
                     const auto alignStart = [&] {
                         const std::int32_t start = clampNewStart(entry, *object, input.baseStart);
                         if (start != frame.start) {
                             setStartKeepingPoints(*object, start);
                         }
                     };
                     const auto alignEnd = [&] {
                         const std::int32_t end = clampNewEnd(entry, *object, input.baseEnd);
                         if (end != frame.end) {
                             frame.end = end;
                         }
                     };
                     // Lengthening first, so that a shortening clamp sees the object's final room.
                     if (input.baseStart < frame.start) {
                         // For an object at 10 to 20 and a base of 0 to 5, the start goes to 0 and
                         // then the end to 5. Taking the end first would stop it at the old start,
                         // 10, and leave 0 to 10.
                         alignStart();
                         alignEnd();
                     } else {
                         // For an object at 10 to 20 and a base of 30 to 40, the end goes to 40
                         // first, if no neighbour is in the way, and the start can then reach 30.
                         // The other order would stop the start at 20.
                         alignEnd();
                         alignStart();
                     }
                     markMoved(section, *object);
                 });
}

// Works in two passes on each layer, the base layer included: the first closes the gaps inside the
// run, the second shifts the packed run towards the base start. Lengths are kept throughout.
void EditCommand::moveAlignObjectStart(const std::shared_ptr<Object>& reference)
{
    runAlignment(
        "Edit::EditCommand::moveAlignObjectStart", "move align object start", reference,
        [](UpdateSection& section, LayerEntry& entry, const AlignInput::Span& span, const AlignInput& input) {
            const auto [first, last] = findSpanObjects(entry, span.start, span.end);
            if (first == last) {
                return;
            }
            const auto& objects = entry.objects;
            // The first object stays put and the rest close up behind it: 10 to 14, 20 to 24 and
            // 30 to 39 become 10 to 14, 15 to 19 and 20 to 29.
            std::int32_t next = objects[first]->frame.start;
            for (std::size_t i = first; i < last; ++i) {
                auto& object = *objects[i];
                // Recorded in this pass only, before the first move, so undo returns to the
                // position from before the packing.
                recordUpdate(objects[i]);
                moveWhole(object, next - object.frame.start);
                next = object.frame.end + 1;
            }
            const std::int32_t runStart = objects[first]->frame.start;
            const std::int32_t runEnd = objects[last - 1]->frame.end;
            std::int32_t shift = input.baseStart - runStart;
            // Only the neighbours just outside the run can block it. For a run at 10 to 29 and a
            // base start of 5 the shift is -5, but a previous object ending at 7 cuts it to -2,
            // and the run lands on 8 to 27.
            if (shift < 0 && first > 0 && objects[first - 1]->frame.end >= runStart + shift) {
                shift = objects[first - 1]->frame.end - runStart + 1;
            } else if (shift > 0 && last < objects.size() && objects[last]->frame.start <= runEnd + shift) {
                shift = objects[last]->frame.start - runEnd - 1;
            }
            for (std::size_t i = first; i < last; ++i) {
                // The same shift for each object keeps the run free of gaps and in its order.
                moveWhole(*objects[i], shift);
                markMoved(section, *objects[i]);
            }
        });
}

// Mirrors moveAlignObjectStart: the run is packed against its last object and then shifted so that
// its end meets the base end, as far as the neighbours allow.
void EditCommand::moveAlignObjectEnd(const std::shared_ptr<Object>& reference)
{
    runAlignment(
        "Edit::EditCommand::moveAlignObjectEnd", "move align object end", reference,
        [](UpdateSection& section, LayerEntry& entry, const AlignInput::Span& span, const AlignInput& input) {
            const auto [first, last] = findSpanObjects(entry, span.start, span.end);
            if (first == last) {
                return;
            }
            const auto& objects = entry.objects;
            std::int32_t previous = objects[last - 1]->frame.end;
            // The test runs before the decrement takes effect in the body, so i goes from last - 1
            // down to first and the unsigned index does not wrap when first is 0.
            for (std::size_t i = last; i-- > first;) {
                auto& object = *objects[i];
                recordUpdate(objects[i]);
                moveWhole(object, previous - object.frame.end);
                // Going backwards, 10 to 14, 20 to 24 and 30 to 39 become 20 to 24, 25 to 29 and
                // 30 to 39.
                previous = object.frame.start - 1;
            }
            const std::int32_t runStart = objects[first]->frame.start;
            const std::int32_t runEnd = objects[last - 1]->frame.end;
            std::int32_t shift = input.baseEnd - runEnd;
            if (shift < 0 && first > 0 && objects[first - 1]->frame.end >= runStart + shift) {
                shift = objects[first - 1]->frame.end - runStart + 1;
            } else if (shift > 0 && last < objects.size() && objects[last]->frame.start <= runEnd + shift) {
                // For a run at 20 to 39 and a base end of 50 the shift is 11; a next object
                // starting at 45 cuts it to 5, so the run ends at 44.
                shift = objects[last]->frame.start - runEnd - 1;
            }
            for (std::size_t i = first; i < last; ++i) {
                moveWhole(*objects[i], shift);
                markMoved(section, *objects[i]);
            }
        });
}

// Divides each layer's span among the objects in it, as equally as their section points permit.
// The results lie back to back and fill the span exactly, so neighbours outside it are not
// touched. No layer acts as a base here.
void EditCommand::changeObjectSpaceEvenly()
{
    static const char* place = "Edit::EditCommand::changeObjectSpaceEvenly";
    auto& edit = CommandSupport::editService(place);
    AlignInput input;
    if (!collectAlignInput(*edit.getCurrentScene(), nullptr, input)) {
        return;
    }
    System::Log::info(place, "change object space evenly");
    UpdateSection section = edit.beginUpdateSection();
    prepareAlignSection(section);
    auto& layers = section.scene->layers;
    std::vector<std::int64_t> minimum;
    std::vector<std::shared_ptr<Object>> run;
    for (const auto& span : input.spans) {
        const auto* entry = layers.findEntry(span.layer);
        if (entry == nullptr) {
            continue;
        }
        const auto [first, last] = findSpanObjects(*entry, span.start, span.end);
        if (first == last) {
            continue;
        }
        // A copy: the frame updates below mark the entry for refiling.
        run.assign(entry->objects.begin() + std::ptrdiff_t(first), entry->objects.begin() + std::ptrdiff_t(last));
        minimum.clear();
        std::int64_t total = 0;
        for (const auto& object : run) {
            const std::size_t points = object->frame.sectionOffsets.size();
            // An object needs one frame for its start, one for its end and one per section point,
            // so three points need at least five frames. Without points a single frame will do.
            minimum.push_back(points == 0 ? 1 : std::int64_t(points) + 2);
            total += minimum.back();
        }
        const std::int64_t length = std::int64_t(span.end) - span.start + 1;
        // If even the least lengths do not fit, the layer keeps its layout and the loop goes on
        // with the next one.
        if (total > length) {
            continue;
        }
        // Raising every length below i to i, round after round, until the
        // total reaches the span, ends with the largest level whose total
        // still fits, plus one frame for the earliest objects still at that
        // level. Found by bisection, so a long span costs no more than a short one.
        const auto totalAt = [&](std::int64_t level) {
            // Never falls as the level rises, which the bisection below relies on.
            std::int64_t sum = 0;
            for (const std::int64_t least : minimum) {
                sum += std::max(least, level);
            }
            return sum;
        };
        // Level 1 gives the plain sum of the minimums, already known to fit, so low is a valid
        // answer from the start and stays one.
        std::int64_t low = 1;
        std::int64_t high = length;
        while (low < high) {
            // Rounded up so that middle is above low; rounding down would repeat forever once high
            // is low + 1.
            const std::int64_t middle = low + (high - low + 1) / 2;
            if (totalAt(middle) <= length) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        // With minimums 1, 1 and 10 and a length of 21, level 5 totals 20 and level 6 totals 22,
        // so low is 5 and extra is 1. The remainder is smaller than the number of objects at the
        // level, so one frame each is enough to use it up.
        std::int64_t extra = length - totalAt(low);
        std::int64_t start = span.start;
        for (std::size_t i = 0; i < run.size(); ++i) {
            std::int64_t size = std::max(minimum[i], low);
            // In that example the sizes become 6, 5 and 10.
            if (size == low && extra > 0) {
                ++size;
                --extra;
            }
            recordUpdate(run[i]);
            // The end frame is inclusive, hence the - 1. From a span start of 100 the example
            // gives 100 to 105, 106 to 110 and 111 to 120.
            layers.updateObjectFrameSection(*run[i], std::int32_t(start), std::int32_t(start + size - 1));
            start += size;
        }
    }
}

}  // namespace Edit
