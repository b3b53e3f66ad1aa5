#include "core/FailurePath.h"

#include "core/ApplicationState.h"

namespace System {

void handleLoopException(const std::exception& error, const FailureHooks& hooks)
{
    applicationExceptionOccurred = true;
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

void handleStartupFailure(const std::exception& error, const FailureHooks& hooks)
{
    if (hooks.showStartupError) {
        hooks.showStartupError(error.what());
    }
}

}  // namespace System
