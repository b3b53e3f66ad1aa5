#pragma once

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
};

}  // namespace Sync
