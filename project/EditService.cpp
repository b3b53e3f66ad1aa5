#include "project/EditService.h"

#include "core/ApplicationState.h"
#include "core/EventService.h"
#include "core/Singleton.h"

namespace Edit {

EditService::EditService()
{
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->startupListeners.subscribe(this, [this] { applicationBegin(); });
        events->exitListeners.subscribe(this, [this] { applicationExit(); });
    }
}

EditService::~EditService()
{
    stopBackupTimer();
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->startupListeners.unsubscribe(this);
        events->exitListeners.unsubscribe(this);
    }
}

void EditService::applicationBegin()
{
    ++beginCount_;
}

void EditService::applicationExit()
{
    stopBackupTimer();
}

void EditService::applicationRecovery()
{
    System::applicationExceptionOccurred = true;
    ++recoveryCount_;
}

void EditService::stopBackupTimer() {}

}  // namespace Edit
