/*
 * Wraps a pthread reader/writer lock so that its calls answer true or false. Each result passes
 * through one helper, which records a failure as the thread's last error. The constructor keeps
 * its own outcome, and when that is an error the other methods answer with it and leave the
 * pthread object alone.
 */
#include "platform/os/RwLock.h"

#include <time.h>

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

namespace {

// The pthread lock calls return their error number rather than set errno, so the result itself is
// translated.
bool succeeded(int result)
{
    if (result != 0) {
        setLastErrorFromErrno(result);
        return false;
    }
    return true;
}

}  // namespace

RwLock::RwLock()
{
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    // glibc's default (and std::shared_mutex) prefers readers.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    initResult_ = pthread_rwlock_init(&lock_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

RwLock::~RwLock()
{
    // Destroying a lock that was never initialised is undefined behaviour.
    if (initResult_ == 0) {
        pthread_rwlock_destroy(&lock_);
    }
}

bool RwLock::lock()
{
    return succeeded(initResult_ != 0 ? initResult_ : pthread_rwlock_wrlock(&lock_));
}

bool RwLock::unlock()
{
    return succeeded(initResult_ != 0 ? initResult_ : pthread_rwlock_unlock(&lock_));
}

bool RwLock::lockShared()
{
    return succeeded(initResult_ != 0 ? initResult_ : pthread_rwlock_rdlock(&lock_));
}

bool RwLock::lockSharedWithin(int milliseconds)
{
    if (initResult_ != 0) {
        return succeeded(initResult_);
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long long wait = milliseconds < 0 ? 0 : milliseconds;
    // The wait is absolute, and tv_nsec must stay below one second: 900000000 ns plus 250 ms is
    // 1150000000, which carries 1 into tv_sec and leaves 150000000.
    const long long nanoseconds = deadline.tv_nsec + wait * 1000000;
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    // Monotonic: a change of the wall clock neither shortens nor stretches the wait.
    return succeeded(pthread_rwlock_clockrdlock(&lock_, CLOCK_MONOTONIC, &deadline));
}

bool RwLock::unlockShared()
{
    return succeeded(initResult_ != 0 ? initResult_ : pthread_rwlock_unlock(&lock_));
}

}  // namespace Platform::Os
