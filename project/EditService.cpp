#include "project/EditService.h"

#include "core/ApplicationState.h"
#include "core/EventService.h"
#include "core/Singleton.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"

namespace Edit {

std::atomic<std::uint64_t> editCounter{0};

void beginEdit()
{
    ++editCounter;
    if (const auto& stop = projectHooks().stopPlayer) {
        stop(0);
    }
}

EditService::EditService()
{
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->startupListeners.subscribe(this, [this] { applicationBegin(); });
        events->exitListeners.subscribe(this, [this] { applicationExit(); });
    }
    // No scene is current yet: the first transaction works on none.
    UpdateSection section = beginUpdateSection();
    setCurrentScene(0);
}

EditService::~EditService()
{
    stopBackupTimer();
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->startupListeners.unsubscribe(this);
        events->exitListeners.unsubscribe(this);
    }
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->setHistory(nullptr);
    }
}

UpdateSection EditService::beginUpdateSection()
{
    beginEdit();
    return UpdateSection(currentScene_, lock_);
}

ReadSection EditService::getReadSection()
{
    return ReadSection(currentScene_, lock_);
}

void EditService::setCurrentScene(std::int32_t id, bool recordVisit)
{
    if (recordVisit) {
        project.pushSceneHistory(id);
    }
    project.displaySceneId = id;
    currentScene_ = project.getOrCreateScene(id);
    if (auto* undo = System::Singleton<Undo::UndoService>::getInstance()) {
        undo->setHistory(&currentScene_->undoHistory);
    }
}

}  // namespace Edit
