/*
 * Carries one project change from taking the edit lock to telling the rest of the program about
 * it. The mark methods and the public flags merely record what changed; the destructor acts on
 * them in a fixed order: layer lists, undo commit, stale renders, unlock, panels, listeners. Each
 * step there runs through runStep, so one failure doesn't stop the later ones.
 */
#include "project/UpdateSection.h"

#include <exception>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "project/EditLock.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace Edit {

namespace {

constexpr const char* ClosePlace = "Edit::UpdateSection::~UpdateSection";

// The close runs in a destructor, where an escaping exception ends the process:
// a failing step is logged and the close goes on with the next one.
template <class Step>
void runStep(const Step& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        System::Log::error(ClosePlace, "%s", e.what());
    } catch (...) {
        System::Log::error(ClosePlace, "unknown exception.");
    }
}

}  // namespace

UpdateSection::UpdateSection(const std::shared_ptr<Scene>& current, EditLock& lock)
    : eventService(System::Singleton<Event::EventService>::getInstance()), lock_(&lock)
{
    // The scene is a reference to the caller's pointer and is copied after the wait for the lock,
    // so a switch made under the lock meanwhile is seen. If lock() throws, the destructor doesn't
    // run and the thread's count is untouched.
    lock.lock();
    scene = current;
    lockDepth_ = 1;
    ++EditLock::threadSectionCount();
}

void UpdateSection::markEffectsChanged()
{
    effectsChanged = true;
    timePanelChanged = true;
    colorPanelChanged = true;
    textPanelChanged = true;
}

// Holds one object: a later call replaces it, and the refresh and the listeners at the close get
// the last one.
void UpdateSection::markObjectEffectsChanged(const std::shared_ptr<Object>& object)
{
    markEffectsChanged();
    objectChanged = true;
    eventObject = object;
}

// Leaves eventObject alone, so unless something else set it, listeners get an empty pointer.
void UpdateSection::markTimingChanged()
{
    objectsChanged = true;
    sectionsChanged = true;
    timePanelChanged = true;
    objectChanged = true;
}

void UpdateSection::beginUndoGroup()
{
    // commitUndo doubles as the mark that the group is open, so repeated calls do nothing. Without
    // an undo service it stays false and the close has nothing to commit.
    if (commitUndo || joinsGroup_) {
        return;
    }
    auto* undo = System::Singleton<Undo::UndoService>::getInstance();
    if (undo == nullptr) {
        return;
    }
    commitUndo = true;
    undo->beginGroup();
}

// Can be called twice: the first call zeroes the depth and clears lock_ before unlocking, so the
// second subtracts 0 and unlocks nothing, even if the first unlock threw.
void UpdateSection::releaseLock()
{
    EditLock::threadSectionCount() -= lockDepth_;
    lockDepth_ = 0;
    if (EditLock* held = lock_) {
        lock_ = nullptr;
        held->unlock();
    }
}

UpdateSection::~UpdateSection()
{
    if (objectsChanged && scene) {
        runStep([this] {
            scene->layers.updateLayerObjectList();
            auto& focus = scene->view.focusObject;
            // Layer −1 marks an object taken out of its scene. The focus must not stay on it, and
            // setting focusChanged here makes the listeners further down hear of the loss.
            if (focus && focus->layer == -1) {
                focus.reset();
                focusChanged = true;
            }
        });
    }
    // After a call to joinUndoGroup, beginUndoGroup leaves this false, so the gesture's group
    // stays open.
    if (commitUndo) {
        runStep([] {
            if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
                undo->commit();
            }
        });
    }
    const ProjectHooks& panels = projectHooks();
    // Before the lock goes: no render may find a scene's frames as they were before the edit.
    // Nothing else renders them again when the scene is shown only inside another one.
    const bool rendersChanged = commitUndo || objectsChanged || objectChanged || effectsChanged || sectionsChanged
                                || itemValuesChanged || layersChanged;
    // A scene change passes null in place of this section's scene. Cursor, focus and panel flags
    // on their own drop no renders.
    if ((rendersChanged || sceneChanged) && panels.removeStaleSceneRenders) {
        runStep([this, &panels] { panels.removeStaleSceneRenders(sceneChanged ? nullptr : scene.get()); });
    }
    runStep([this] { releaseLock(); });

    if (sectionsChanged && panels.forgetSectionState) {
        runStep([&panels] { panels.forgetSectionState(); });
    }
    // A rebuild takes the place of a refresh, so at most one of the two runs. Changed item values
    // alone call for the refresh, and just while the panel shows an object.
    if (effectsChanged && panels.rebuildBlocks) {
        runStep([&panels] { panels.rebuildBlocks(); });
    } else if (!effectsChanged && itemValuesChanged && panels.showsObject && panels.refreshBlocks) {
        runStep([&panels] {
            if (panels.showsObject()) {
                panels.refreshBlocks();
            }
        });
    }
    if (timePanelChanged && panels.refreshTimeSetting) {
        runStep([this, &panels] { panels.refreshTimeSetting(eventObject); });
    }
    if (colorPanelChanged && panels.refreshColor) {
        runStep([&panels] { panels.refreshColor(); });
    }
    if (textPanelChanged && panels.refreshText) {
        runStep([&panels] { panels.refreshText(); });
    }

    if (Event::EventService* events = eventService) {
        if (objectChanged) {
            runStep([this, events] { events->objectChangedListeners.call(eventObject); });
        }
        if (layersChanged) {
            runStep([events] { events->layerChangedListeners.call(); });
        }
        if (sceneChanged) {
            runStep([this, events] { events->currentSceneListeners.call(sceneId); });
        }
        if (focusChanged) {
            runStep([this, events] {
                // A copy: a listener may change the focus while the list runs.
                const std::shared_ptr<Object> focus = scene ? scene->view.focusObject : nullptr;
                events->focusObjectListeners.call(focus);
            });
        }
        // The cursor is read when the step runs, so a value set by an earlier listener is the one
        // passed on.
        if (cursorFrameChanged && scene) {
            runStep([this, events] { events->cursorFrameListeners.call(scene->view.cursorFrame); });
        }
        if (cursorLayerChanged && scene) {
            runStep([this, events] { events->currentLayerListeners.call(scene->view.cursorLayer); });
        }
    }

    runStep([this] { releaseLock(); });
    // The references go after the unlock, so if one is the last, the object is destroyed outside
    // this section's lock.
    eventObject.reset();
    scene.reset();
    if (Event::EventService* events = eventService) {
        runStep([this, events] { events->removeListeners(this); });
    }
}

}  // namespace Edit
