#pragma once

#include <exception>
#include <functional>
#include <string>

namespace System {

// What the failure paths need of services above the core; start-up fills them.
struct FailureHooks {
    std::function<void()> stopBackupTimer;
    std::function<void(const std::exception&)> showException;
    std::function<void()> recover;
    std::function<void(const std::string& text)> showStartupError;
};

// An exception left the message loop: mark it, stop the backups, tell the
// user and write the recovery project. Shutdown then goes on as usual.
void handleLoopException(const std::exception& error, const FailureHooks& hooks);

// Start-up or shutdown failed; the services are already released.
void handleStartupFailure(const std::exception& error, const FailureHooks& hooks);

}  // namespace System
