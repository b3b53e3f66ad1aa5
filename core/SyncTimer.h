#pragma once

#include <cstdint>

#include "core/SyncWaitHandle.h"

namespace Sync {

// A periodic timer whose descriptor the owner registers with the message loop;
// a wait on it resets it.
class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts or restarts: first expiry after the interval, then every interval.
    void setInterval(std::uint32_t milliseconds);
    void clear();

    WaitHandle getHandle() const { return {fd_, true}; }

private:
    int fd_;
};

}  // namespace Sync
