#pragma once

#include <atomic>

#include "core/SyncWaitHandle.h"

namespace Sync {

// A manual-reset event, created not signalled: stays signalled from set until reset.
class Event {
public:
    Event();
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    void wait();
    // Whether the event is signalled now, without waiting.
    bool isSet() const;

    WaitHandle getHandle() const { return {fd_, false}; }

private:
    int fd_;
    // Orders what the setter wrote before the waiter reads it, in terms the
    // language's memory model (and race checkers) see; the descriptor alone is a system call.
    std::atomic<unsigned> sets_{0};
};

}  // namespace Sync
