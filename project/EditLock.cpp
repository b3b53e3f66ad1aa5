/*
 * Wraps a read-write lock and keeps a per-thread record of the mode held. Taking the lock stores
 * the mode and then tells the observer; releasing tells the observer, clears the record and only
 * then lets go, so the observer is called while the lock is still held.
 */
#include "project/EditLock.h"

#include <atomic>

#include "core/Exception.h"

namespace Edit {

namespace {

thread_local std::int32_t sectionCount = 0;
// Set once the lock is held and cleared before it is let go, so that a fault
// in between never claims less than the thread holds. Lock-free, for handlers.
thread_local std::atomic<int> hold{0};
std::atomic<EditLock::Observer*> observer{nullptr};

void acquired(const EditLock& lock, EditLock::Hold value)
{
    hold.store(static_cast<int>(value));
    if (auto* seen = observer.load()) {
        seen->acquired(lock, value == EditLock::Hold::Shared);
    }
}

void releasing(const EditLock& lock, bool shared)
{
    if (auto* seen = observer.load()) {
        seen->released(lock, shared);
    }
    hold.store(static_cast<int>(EditLock::Hold::None));
}

}  // namespace

void EditLock::lock()
{
    if (!lock_.lock()) {
        throw System::makeLastErrorException("pthread_rwlock_wrlock", "Edit::EditLock::lock");
    }
    acquired(*this, Hold::Exclusive);
}

void EditLock::unlock()
{
    releasing(*this, false);
    if (!lock_.unlock()) {
        throw System::makeLastErrorException("pthread_rwlock_unlock", "Edit::EditLock::unlock");
    }
}

void EditLock::lockShared()
{
    if (!lock_.lockShared()) {
        throw System::makeLastErrorException("pthread_rwlock_rdlock", "Edit::EditLock::lockShared");
    }
    acquired(*this, Hold::Shared);
}

// A timeout is an ordinary answer here: it returns false without raising, and neither the thread's
// record nor the observer sees the attempt.
bool EditLock::lockSharedWithin(int milliseconds)
{
    if (!lock_.lockSharedWithin(milliseconds)) {
        return false;
    }
    acquired(*this, Hold::Shared);
    return true;
}

void EditLock::unlockShared()
{
    releasing(*this, true);
    if (!lock_.unlockShared()) {
        throw System::makeLastErrorException("pthread_rwlock_unlock", "Edit::EditLock::unlockShared");
    }
}

// The observer is not owned. Another thread may have loaded the former pointer just before the
// swap, so that object must outlive any call still running.
void EditLock::setObserver(Observer* next)
{
    observer.store(next);
}

// Locking and unlocking leave this count alone; callers change it through the returned reference.
std::int32_t& EditLock::threadSectionCount()
{
    return sectionCount;
}

EditLock::Hold EditLock::threadHold()
{
    return static_cast<Hold>(hold.load());
}

}  // namespace Edit
