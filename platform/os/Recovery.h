#pragma once

#include <functional>

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

// The process's last chance to save the user's work. While a watch exists, a
// SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT outside any guard wakes a thread
// of the watch's own, which runs the recovery; the signalled thread waits for
// it at most `waitMs` and then lets the signal end the process as before.
// SIGKILL runs nothing. The recovery runs while other threads may hold any
// lock, so it takes none it can do without. One watch at a time; its thread
// is named "RecoveryWatch".
//
// `note`, when given, runs on the first signalled thread inside the handler,
// so it must be async-signal-safe; the recovery receives what it answered
// (0 without it), so that it can tell what that thread was in the middle of.
class RecoveryWatch {
public:
    RecoveryWatch(std::function<void(int note)> recovery, int (*note)(), int waitMs);
    ~RecoveryWatch();
    RecoveryWatch(const RecoveryWatch&) = delete;
    RecoveryWatch& operator=(const RecoveryWatch&) = delete;

    // kOk, or the failure that left the process unwatched.
    HResult result() const { return result_; }

private:
    HResult result_ = kOk;
};

}  // namespace Platform::Os
