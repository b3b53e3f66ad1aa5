/*
 * Holds what the edit commands share: access to the services, the choice of targets, marks for
 * deleted and moved objects, focus handling, gap closing and the selected frame range. Deleting
 * and moving do not touch a layer's list at once; they set dirty flags on its entry, and a deleted
 * object gets layer −1, which later code reads as gone. Focus and frame range are written straight
 * into the scene's view.
 */
#include "command/EditCommand.h"

#include <algorithm>

#include "command/EditCommandSupport.h"
#include "core/EventService.h"
#include "core/Exception.h"
#include "core/Singleton.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UpdateSection.h"
#include "project/undo/UndoItem.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

// The focus object before and after one step. The scene is held weakly: its
// own history holds this record.
class FocusRecord : public Undo::UndoItem {
public:
    explicit FocusRecord(const std::shared_ptr<Scene>& scene) : scene_(scene) {}

    // Takes the after state itself; false means that the step left the focus where it was.
    bool commit() override
    {
        storeAfter();
        return before_ != after_;
    }
    void storeBefore() override { before_ = current(); }
    void storeAfter() override { after_ = current(); }
    void undo(UpdateSection& section) override { restore(section, before_); }
    void redo(UpdateSection& section) override { restore(section, after_); }

private:
    // An expired scene counts as having no focus.
    std::shared_ptr<Object> current() const
    {
        const auto scene = scene_.lock();
        return scene ? scene->view.focusObject : nullptr;
    }
    static void restore(UpdateSection& section, const std::shared_ptr<Object>& focus)
    {
        // Writes and flags only a real change, and works on the section's scene, not on the one
        // held weakly.
        if (section.scene && section.scene->view.focusObject != focus) {
            section.scene->view.focusObject = focus;
            section.focusChanged = true;
        }
    }

    std::weak_ptr<Scene> scene_;
    std::shared_ptr<Object> before_;
    std::shared_ptr<Object> after_;
};

}  // namespace

namespace CommandSupport {

// Throws instead of returning null, so callers can use the current scene without testing it.
EditService& editService(const char* place)
{
    auto* edit = System::Singleton<EditService>::getInstance();
    if (edit == nullptr || !edit->getCurrentScene()) {
        throw System::makeException(place, "no current scene.");
    }
    return *edit;
}

// May be null; callers then edit without recording.
Undo::UndoService* undoService()
{
    return System::Singleton<Undo::UndoService>::getInstance();
}

}  // namespace CommandSupport

EditCommandHooks& editCommandHooks()
{
    static EditCommandHooks hooks;
    return hooks;
}

// The selection wins over the focus, and a focus object already marked deleted is not used. The
// list is a copy, so a command can clear the selection while walking it.
EditCommand::ObjectList EditCommand::getTargetObjects(const Scene& scene)
{
    const auto& selected = scene.view.selection.objects;
    if (!selected.empty()) {
        return selected;
    }
    const auto& focus = scene.view.focusObject;
    if (focus && focus->layer != -1) {
        return {focus};
    }
    return {};
}

void EditCommand::markDeleted(UpdateSection& section, Object& object)
{
    if (section.scene) {
        if (auto* entry = section.scene->layers.findEntry(object.layer)) {
            entry->removeDirty = true;
            entry->rangesDirty = entry->rangesDirty || object.effects.controlObject;
        }
    }
    // Set last, because the entry above is looked up by the old layer. The object itself stays in
    // the list for now.
    object.layer = -1;
}

void EditCommand::markMoved(UpdateSection& section, const Object& object)
{
    if (section.scene) {
        if (auto* entry = section.scene->layers.findEntry(object.layer)) {
            entry->sortDirty = true;
            entry->rangesDirty = entry->rangesDirty || object.effects.controlObject;
        }
    }
}

// Does nothing when another object has the focus, so commands can call it for each object they
// replace.
void EditCommand::handOverFocus(UpdateSection& section, const std::shared_ptr<Object>& from,
                                const std::shared_ptr<Object>& to)
{
    auto& focus = section.scene->view.focusObject;
    if (focus == from && focus != to) {
        focus = to;
        section.focusChanged = true;
    }
}

// splitObject and trimObject push this before any focus change. A section that does not commit
// undo gets no record.
void EditCommand::recordFocus(UpdateSection& section)
{
    if (auto* undo = CommandSupport::undoService(); undo != nullptr && section.commitUndo) {
        undo->pushRecord(std::make_unique<FocusRecord>(section.scene));
    }
}

// Moves each later object left by the total length of the ranges before it. With ranges 10 to 19
// and 40 to 49, an object at 20 to 39 goes to 10 to 29, and one at 50 to 60 goes to 30 to 40.
// Ranges of a layer must not overlap, or shared frames count twice.
void EditCommand::closeLayerGaps(UpdateSection& section, LayerRanges& ranges)
{
    auto* undo = CommandSupport::undoService();
    for (auto& [layer, list] : ranges) {
        auto* entry = section.scene->layers.findEntry(layer);
        if (entry == nullptr || list.empty()) {
            continue;
        }
        // Ranges of a cut arrive in selection order, mostly sorted already.
        if (!std::is_sorted(list.begin(), list.end())) {
            std::sort(list.begin(), list.end());
        }
        const auto length = [](const std::pair<std::int32_t, std::int32_t>& range) {
            return std::int64_t(range.second) - range.first + 1;
        };
        std::int64_t shift = -length(list.front());
        std::size_t next = 1;
        // One walk over the sorted ranges beside the sorted objects.
        for (std::size_t i = entry->lowerBoundByEnd(list.front().second); i < entry->objects.size(); ++i) {
            const auto& object = entry->objects[i];
            // Objects marked deleted carry layer −1 but may still be in the list.
            if (object->layer != layer) {
                continue;
            }
            // The shift only grows and next never steps back, which relies on the objects being in
            // frame order.
            while (next < list.size() && list[next].second < object->frame.end) {
                shift -= length(list[next]);
                ++next;
            }
            if (undo != nullptr) {
                undo->pushObjectUpdate(object);
            }
            object->frame.start = std::int32_t(object->frame.start + shift);
            object->frame.end = std::int32_t(object->frame.end + shift);
            markMoved(section, *object);
        }
    }
}

// −1 in both fields means no range. The result lets the caller send the notice later, as
// trimObject does after its update section ends.
bool EditCommand::resetSelectedFrameRange(Scene& scene)
{
    auto& view = scene.view;
    if (view.selectedFrameStart == -1 && view.selectedFrameEnd == -1) {
        return false;
    }
    view.selectedFrameStart = -1;
    view.selectedFrameEnd = -1;
    return true;
}

void EditCommand::setSelectedFrameRange(Scene& scene, std::int32_t start, std::int32_t end)
{
    auto& view = scene.view;
    // An unchanged range sends no notice.
    if (start == view.selectedFrameStart && end == view.selectedFrameEnd) {
        return;
    }
    view.selectedFrameStart = start;
    view.selectedFrameEnd = end;
    tellSelectedFrameRange(scene);
}

void EditCommand::tellSelectedFrameRange(const Scene& scene)
{
    // The redraw hook and the event service are both optional.
    if (const auto& redraw = editCommandHooks().redrawTimeGauge) {
        redraw();
    }
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->selectRangeListeners.call(scene.view.selectedFrameStart, scene.view.selectedFrameEnd);
    }
}

}  // namespace Edit
