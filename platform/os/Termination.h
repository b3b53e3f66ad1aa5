#pragma once

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

// A request from outside to end the process: SIGTERM, which a desktop's logout sends. While
// one exists, the first TERM makes the descriptor readable instead of ending the process, so
// that the interface thread can end it as a window close does; a second TERM ends the process
// at once, as before, so that an editor that cannot answer still goes. One at a time.
class TerminationRequest {
public:
    TerminationRequest();
    ~TerminationRequest();
    TerminationRequest(const TerminationRequest&) = delete;
    TerminationRequest& operator=(const TerminationRequest&) = delete;

    // Readable once TERM came; -1 when the request could not be set up (TERM then ends the process).
    int descriptor() const;
    // kOk, or why TERM keeps ending the process.
    HResult result() const { return result_; }

private:
    HResult result_ = kOk;
};

}  // namespace Platform::Os
