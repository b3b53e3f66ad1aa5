#pragma once

#include <exception>

namespace System {

// An exception left the message loop: mark it, stop the backups, tell the
// user and write the recovery project (through the core's hooks). Shutdown then
// goes on as usual.
void handleLoopException(const std::exception& error);

// Start-up or shutdown failed; the services are already released.
void handleStartupFailure(const std::exception& error);

}  // namespace System
