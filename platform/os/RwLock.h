#pragma once

#include <pthread.h>

namespace Platform::Os {

// A non-recursive reader/writer lock that lets a waiting writer in before new
// readers, so readers that keep re-taking it cannot starve a writer. A thread
// that already holds it and asks again gets a failure, not a deadlock, where
// the system detects it. Every failing call sets the thread's last error.
class RwLock {
public:
    RwLock();
    ~RwLock();
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;

    bool lock();
    bool unlock();
    bool lockShared();
    // As lockShared, but gives up after `milliseconds` (0: only when free now)
    // with ETIMEDOUT as the last error. A waiting writer keeps it out, too.
    bool lockSharedWithin(int milliseconds);
    bool unlockShared();

private:
    pthread_rwlock_t lock_;
    // A lock that could not be made fails every call with this error.
    int initResult_ = 0;
};

}  // namespace Platform::Os
