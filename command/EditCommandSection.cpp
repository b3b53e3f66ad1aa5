/*
 * Edits the timing of timeline objects: section points, gaps, inserted empty frames, and object or
 * section lengths. A command gets the edit service, which throws when no scene is current, then
 * finds its targets, and returns before opening an update section when there is nothing to work
 * on. Inside the update section it sets change flags, opens an undo group and pushes a record of
 * an object before altering it. Commands that ask for a length come in pairs: one overload shows
 * the dialog, and the other does the edit and can be called directly.
 */
#include "command/EditCommand.h"

#include <algorithm>
#include <limits>

#include "command/EditCommandSupport.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "dialog/FrameLengthDialog.h"
#include "project/EditService.h"
#include "project/EffectManager.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

// Flags for adding and removing points. The commands that move frames or change lengths call
// markTimingChanged instead.
void setSectionFlags(UpdateSection& section)
{
    section.markEffectsChanged();
    section.objectChanged = true;
}

// Must run before the points change, since the record is there to bring the old state back. With
// no undo service the edit still goes ahead, unrecorded.
void pushSection(const std::shared_ptr<Object>& object)
{
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushObjectSection(object);
    }
}

// Used where the start, the end or existing offsets change, while pushSection goes with adding or
// removing a point. It has to come before the first write to the frame data.
void pushUpdate(const std::shared_ptr<Object>& object)
{
    if (auto* undo = CommandSupport::undoService()) {
        undo->pushObjectUpdate(object);
    }
}

// The values every number item has at the frame, so the motion keeps its shape.
void addPoint(UpdateSection& section, const std::shared_ptr<Object>& object, std::int32_t frame)
{
    // Both the undo record and the values are taken while the object still lacks the new point, so
    // addSection has to stay last.
    pushSection(object);
    const auto values = object->effects.getItemValuesAtFrame(section.scene->layers, object, frame, false);
    object->addSection(frame, values);
}

// The section whose first frame is the frame, 0 for the object's start; −1 for none.
std::int32_t sectionStartingAt(const Object& object, std::int32_t frame)
{
    // Finds the section that holds the frame and keeps it only if it begins there. For an object
    // starting at 10 with one point at 30, frame 30 gives 1, frame 10 gives 0 and frame 35 gives
    // −1.
    const std::int32_t k = object.frame.getSectionIndex(frame);
    return object.frame.getSectionStart(k) == frame ? k : -1;
}

// Backs the can... queries. Without a service or a scene it answers false, where the commands
// themselves throw. The test is a plain function pointer, so a lambda passed here cannot capture
// anything; the frame reaches it as an argument.
bool anyTarget(std::int32_t frame, bool (*test)(const Object&, std::int32_t))
{
    auto* edit = System::Singleton<EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        return false;
    }
    const auto targets = EditCommand::getTargetObjects(*edit->getCurrentScene());
    return std::any_of(targets.begin(), targets.end(),
                       [frame, test](const std::shared_ptr<Object>& object) { return test(*object, frame); });
}

// Clamps before narrowing, so a large 64-bit length becomes the greatest 32-bit value instead of
// wrapping, and a negative one becomes 0.
std::int32_t toFrames(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Adds a point to one given object, selected or not. The frame goes to addSection without the
// isInsideSection test that the overload for all targets makes.
void EditCommand::createSection(const std::shared_ptr<Object>& object, std::int32_t frame)
{
    static const char* place = "Edit::EditCommand::createSection";
    auto& edit = CommandSupport::editService(place);
    if (!object) {
        return;
    }
    System::Log::info(place, "create section layer=%d frame=%d", object->layer, frame);
    UpdateSection section = edit.beginUpdateSection();
    setSectionFlags(section);
    // Only the single-object overloads name an event object; the overloads by frame may touch
    // several.
    section.eventObject = object;
    section.beginUndoGroup();
    addPoint(section, object, frame);
}

void EditCommand::createSection(std::int32_t frame)
{
    static const char* place = "Edit::EditCommand::createSection";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "create section frame=%d num=%d", frame, int(targets.size()));
    UpdateSection section = edit.beginUpdateSection();
    setSectionFlags(section);
    section.beginUndoGroup();
    for (const auto& object : targets) {
        // A selection can hold objects that lie elsewhere on the timeline; those the frame does
        // not fall inside are passed over.
        if (object->isInsideSection(frame)) {
            addPoint(section, object, frame);
        }
    }
}

// The index counts sections as getSectionIndex does, because the overload by frame hands such an
// index to the same removeSection. Index 1 is therefore the section that begins at the first
// point.
void EditCommand::deleteSection(const std::shared_ptr<Object>& object, std::int32_t index)
{
    static const char* place = "Edit::EditCommand::deleteSection";
    auto& edit = CommandSupport::editService(place);
    if (!object) {
        return;
    }
    System::Log::info(place, "delete section layer=%d frame=%d section=%d", object->layer, object->frame.start,
                      index);
    UpdateSection section = edit.beginUpdateSection();
    setSectionFlags(section);
    section.eventObject = object;
    section.beginUndoGroup();
    pushSection(object);
    object->removeSection(index);
}

void EditCommand::deleteSection(std::int32_t frame)
{
    static const char* place = "Edit::EditCommand::deleteSection";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "delete section frame=%d num=%d", frame, int(targets.size()));
    UpdateSection section = edit.beginUpdateSection();
    setSectionFlags(section);
    section.beginUndoGroup();
    for (const auto& object : targets) {
        const std::int32_t k = sectionStartingAt(*object, frame);
        // Section 0 begins at the object's own start, which is no point and cannot be removed, and
        // −1 means that no section starts on the frame. Both are skipped.
        if (k >= 1) {
            pushSection(object);
            object->removeSection(k);
        }
    }
}

bool EditCommand::canCreateSection(std::int32_t frame)
{
    // The same test as in createSection by frame, so true means that at least one target would get
    // a point. Keep the two in step.
    return anyTarget(frame, [](const Object& object, std::int32_t at) { return object.isInsideSection(at); });
}

bool EditCommand::canDeleteSection(std::int32_t frame)
{
    return anyTarget(frame, [](const Object& object, std::int32_t at) {
        return sectionStartingAt(object, at) >= 0 && object.canAddSection(at);
    });
}

// Measures the free frames directly before each target, collects them as ranges by layer, and lets
// closeLayerGaps pull the target and what follows it to the left. With a neighbour ending at 99
// and a target starting at 120, the range is 100 to 119 and the target moves to 100.
void EditCommand::removeObjectLeftGap()
{
    static const char* place = "Edit::EditCommand::removeObjectLeftGap";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    System::Log::info(place, "remove left gap num=%d", int(targets.size()));
    UpdateSection section = edit.beginUpdateSection();
    section.markTimingChanged();
    section.beginUndoGroup();
    LayerRanges gaps;
    for (const auto& object : targets) {
        const auto& objects = section.scene->layers.getEntry(object->layer).objects;
        const auto found = std::find(objects.begin(), objects.end(), object);
        // A target that is not in its layer's list has no left neighbour to measure from.
        if (found == objects.end()) {
            continue;
        }
        // Ends are inclusive, so the first free frame is one past the neighbour's end. The first
        // object of a layer measures from frame 0. An object that touches its neighbour adds no
        // range.
        const std::int32_t free = found == objects.begin() ? 0 : (*(found - 1))->frame.end + 1;
        if (free < object->frame.start) {
            gaps[object->layer].emplace_back(free, object->frame.start - 1);
        }
    }
    // The gaps hold only layer and frame numbers, so the selection can be cleared before they are
    // closed.
    edit.clearSelection(false);
    closeLayerGaps(section, gaps);
}

void EditCommand::insertNullFrame(std::int32_t frame)
{
    static const char* place = "Edit::EditCommand::insertNullFrame";
    auto& edit = CommandSupport::editService(place);
    const auto& scene = *edit.getCurrentScene();
    std::int32_t length = 0;
    bool stretch = true;
    Dialog::FrameLengthDialog dialog;
    dialog.title = L"空のフレームを挿入";
    // When the dialog returns false nothing has been opened or recorded yet, so leaving here has
    // no effect on the scene.
    if (!dialog.show(scene.videoRate, scene.videoScale, length, &stretch)) {
        return;
    }
    insertNullFrame(frame, length, stretch);
}

// Works on all layers, not on the targets. With frame 50 and length 10, an object at 60 to 80
// moves to 70 to 90, and one at 40 to 59 becomes 40 to 69 if stretch is set and otherwise stays as
// it is.
void EditCommand::insertNullFrame(std::int32_t frame, std::int32_t length, bool stretch)
{
    static const char* place = "Edit::EditCommand::insertNullFrame";
    auto& edit = CommandSupport::editService(place);
    if (length <= 0) {
        return;
    }
    auto& layers = edit.getCurrentScene()->layers;
    // A start on the frame counts as moving and a start before it as stretching, so no object
    // falls into both cases.
    const auto moves = [frame](const Object& object) { return object.frame.start >= frame; };
    const auto stretches = [frame, stretch](const Object& object) {
        return stretch && object.frame.start < frame && frame <= object.frame.end;
    };
    // The dialog allows lengths that carry ends past what a project can hold:
    // refuse before anything changes.
    std::int64_t largestEnd = 0;
    for (std::int32_t layer = 0; layer <= layers.lastLayer; ++layer) {
        for (const auto& object : layers.getEntry(layer).objects) {
            if (moves(*object) || stretches(*object)) {
                // Added in 64 bits, because the end plus the length may not fit in 32.
                largestEnd = std::max(largestEnd, std::int64_t(object->frame.end) + length);
            }
        }
    }
    if (largestEnd > LayerObjectManager::MaxFrame) {
        throw System::makeException(place, "invalid object range");
    }
    System::Log::info(place, "insert null frame length=%d", length);
    UpdateSection section = edit.beginUpdateSection();
    section.markTimingChanged();
    section.beginUndoGroup();
    for (std::int32_t layer = 0; layer <= layers.lastLayer; ++layer) {
        for (const auto& object : layers.getEntry(layer).objects) {
            if (moves(*object)) {
                pushUpdate(object);
                object->frame.start += length;
                object->frame.end += length;
                // Only sets flags on the layer, so the list being walked here is not reordered
                // under the loop.
                markMoved(section, *object);
            } else if (stretches(*object)) {
                pushUpdate(object);
                auto& offsets = object->frame.sectionOffsets;
                // Looked up before the offsets and the end change, as the answer depends on them.
                const std::int32_t k = object->frame.getSectionIndex(frame);
                // A point on the frame moves with what follows it.
                const bool onPoint = k >= 1 && object->frame.getSectionStart(k) == frame;
                // Section k begins at offsets[k - 1]. With offsets 30 and 60 in an object starting
                // at 0 and a length of 10, frame 30 lies on a point and gives 40 and 70, while
                // frame 40 lies inside section 1 and moves only the second, giving 30 and 70.
                for (auto i = std::size_t(onPoint ? k - 1 : k); i < offsets.size(); ++i) {
                    offsets[i] += length;
                }
                object->frame.end += length;
                markMoved(section, *object);
            }
        }
    }
}

void EditCommand::changeObjectLength()
{
    static const char* place = "Edit::EditCommand::changeObjectLength";
    auto& edit = CommandSupport::editService(place);
    const auto& scene = *edit.getCurrentScene();
    const auto targets = getTargetObjects(scene);
    if (targets.empty()) {
        return;
    }
    // The dialog starts from the first target's length, though the answer is applied to all of
    // them. The plus one is there because the end frame is inclusive.
    std::int32_t length = toFrames(targets.front()->frame.getSpan() + 1);
    Dialog::FrameLengthDialog dialog;
    dialog.title = L"オブジェクトの長さを変更";
    if (!dialog.show(scene.videoRate, scene.videoScale, length)) {
        return;
    }
    changeObjectLength(length);
}

void EditCommand::changeObjectLength(std::int32_t length)
{
    static const char* place = "Edit::EditCommand::changeObjectLength";
    auto& edit = CommandSupport::editService(place);
    const auto targets = getTargetObjects(*edit.getCurrentScene());
    if (targets.empty()) {
        return;
    }
    // An object keeps at least one frame: zero and negative lengths become 1.
    length = std::max(length, 1);
    System::Log::info(place, "change object length num=%d length=%d", int(targets.size()), length);
    UpdateSection section = edit.beginUpdateSection();
    section.markTimingChanged();
    section.beginUndoGroup();
    for (const auto& object : targets) {
        pushUpdate(object);
        section.scene->layers.setObjectLengthScaled(*object, length);
    }
}

void EditCommand::changeSectionLength(const std::shared_ptr<Object>& object, std::int32_t index)
{
    static const char* place = "Edit::EditCommand::changeSectionLength";
    auto& edit = CommandSupport::editService(place);
    // An index equal to the number of offsets is valid, since n points make n + 1 sections: two
    // offsets allow 0, 1 and 2.
    if (!object || index < 0 || std::size_t(index) > object->frame.sectionOffsets.size()) {
        return;
    }
    const auto& scene = *edit.getCurrentScene();
    // The last section's measure is one less than its frames.
    std::int32_t length = toFrames(object->frame.getSectionSpan(index));
    Dialog::FrameLengthDialog dialog;
    dialog.title = L"区間の長さを変更";
    if (!dialog.show(scene.videoRate, scene.videoScale, length)) {
        return;
    }
    changeSectionLength(object, index, length);
}

void EditCommand::changeSectionLength(const std::shared_ptr<Object>& object, std::int32_t index,
                                      std::int32_t length)
{
    static const char* place = "Edit::EditCommand::changeSectionLength";
    auto& edit = CommandSupport::editService(place);
    // Checked again because this overload can be called without the dialog.
    if (!object || index < 0 || std::size_t(index) > object->frame.sectionOffsets.size()) {
        return;
    }
    length = std::max(length, 1);
    System::Log::info(place, "change section length section=%d length=%d", index, length);
    UpdateSection section = edit.beginUpdateSection();
    section.markTimingChanged();
    section.beginUndoGroup();
    pushUpdate(object);
    section.scene->layers.setSectionLength(*object, index, length, false);
}

}  // namespace Edit
