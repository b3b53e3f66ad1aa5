#pragma once

namespace System {

// Set when an exception left the message loop, or by the edit service's recovery.
extern bool applicationExceptionOccurred;
// Set by the edit service just before it ends the loop for a restart.
extern bool applicationRestartRequested;

}  // namespace System
