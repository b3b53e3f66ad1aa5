#include "core/FailurePath.h"

#include "core/ApplicationState.h"
#include "core/CoreHooks.h"

namespace System {

void handleLoopException(const std::exception& error)
{
    applicationExceptionOccurred = true;
    const CoreHooks& hooks = coreHooks();
    if (hooks.stopBackupTimer) {
        hooks.stopBackupTimer();
    }
    if (hooks.showException) {
        hooks.showException(error);
    }
    if (hooks.recover) {
        hooks.recover();
    }
}

void handleStartupFailure(const std::exception& error)
{
    if (coreHooks().showStartupError) {
        coreHooks().showStartupError(error.what());
    }
}

}  // namespace System
