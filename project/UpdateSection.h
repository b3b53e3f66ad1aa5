#pragma once

#include <cstdint>
#include <memory>

namespace Event {
class EventService;
}

namespace Edit {

class EditLock;
class Object;
class Scene;

// One change of the project: holds the edit lock exclusively from the open to
// the end of the undo commit, collects what kind of things changed, and only
// after the lock is free refreshes the panels and calls the listeners, so that
// they may open sections of their own. Lives on the stack of the code that
// makes the change; the close also runs when the change failed.
class UpdateSection {
public:
    // Blocks until it holds the lock exclusively, then takes the scene, which
    // may be empty before any scene is current.
    UpdateSection(const std::shared_ptr<Scene>& scene, EditLock& lock);
    ~UpdateSection();
    UpdateSection(const UpdateSection&) = delete;
    UpdateSection& operator=(const UpdateSection&) = delete;

    // Sets commitUndo and opens the undo group, once per section.
    void beginUndoGroup();
    // The section is one step of a gesture (a drag) that opened the undo group before it and
    // commits it at its end: records pushed inside it, also by an effect that hears of the
    // change, join that group instead of opening one, which would drop the gesture's records.
    void joinUndoGroup() { joinsGroup_ = true; }
    // An object's effects changed: the block list and the tool panels showing them follow.
    void markEffectsChanged();
    // As above, and the property panel's target object itself changed.
    void markObjectEffectsChanged(const std::shared_ptr<Object>& object);
    // An object's frames or section points changed: the strip, the panels' section state and the object follow.
    void markTimingChanged();

    std::int32_t getLockDepth() const { return lockDepth_; }

    Event::EventService* eventService;
    std::shared_ptr<Scene> scene;
    bool objectsChanged = false;
    bool effectsChanged = false;
    bool sectionsChanged = false;
    bool itemValuesChanged = false;
    bool timePanelChanged = false;
    bool colorPanelChanged = false;
    bool textPanelChanged = false;
    bool objectChanged = false;
    bool layersChanged = false;
    bool sceneChanged = false;
    bool focusChanged = false;
    bool cursorFrameChanged = false;
    bool cursorLayerChanged = false;
    // Empty means any object.
    std::shared_ptr<Object> eventObject;
    std::int32_t sceneId = 0;
    bool commitUndo = false;

private:
    void releaseLock();

    EditLock* lock_;
    std::int32_t lockDepth_ = 0;
    bool joinsGroup_ = false;
};

}  // namespace Edit
