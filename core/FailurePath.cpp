#include "core/FailurePath.h"

#include <cstdio>
#include <string>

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
    // Said first on the error stream: with descriptors or memory short the box may never show.
    const std::string text = error.what();
    std::fprintf(stderr, "quelmo2: %s\n", text.substr(0, text.find('\n')).c_str());
    std::fflush(stderr);
    if (coreHooks().showStartupError) {
        coreHooks().showStartupError(error.what());
    }
}

}  // namespace System
