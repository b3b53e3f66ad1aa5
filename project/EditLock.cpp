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

void setHold(EditLock::Hold value)
{
    hold.store(static_cast<int>(value));
}

}  // namespace

void EditLock::lock()
{
    if (!lock_.lock()) {
        throw System::makeLastErrorException("pthread_rwlock_wrlock", "Edit::EditLock::lock");
    }
    setHold(Hold::Exclusive);
    if (auto* seen = observer.load()) {
        seen->acquired(*this, false);
    }
}

void EditLock::unlock()
{
    if (auto* seen = observer.load()) {
        seen->released(*this, false);
    }
    setHold(Hold::None);
    if (!lock_.unlock()) {
        throw System::makeLastErrorException("pthread_rwlock_unlock", "Edit::EditLock::unlock");
    }
}

void EditLock::lockShared()
{
    if (!lock_.lockShared()) {
        throw System::makeLastErrorException("pthread_rwlock_rdlock", "Edit::EditLock::lockShared");
    }
    setHold(Hold::Shared);
    if (auto* seen = observer.load()) {
        seen->acquired(*this, true);
    }
}

bool EditLock::lockSharedWithin(int milliseconds)
{
    if (!lock_.lockSharedWithin(milliseconds)) {
        return false;
    }
    setHold(Hold::Shared);
    if (auto* seen = observer.load()) {
        seen->acquired(*this, true);
    }
    return true;
}

void EditLock::unlockShared()
{
    if (auto* seen = observer.load()) {
        seen->released(*this, true);
    }
    setHold(Hold::None);
    if (!lock_.unlockShared()) {
        throw System::makeLastErrorException("pthread_rwlock_unlock", "Edit::EditLock::unlockShared");
    }
}

void EditLock::setObserver(Observer* next)
{
    observer.store(next);
}

std::int32_t& EditLock::threadSectionCount()
{
    return sectionCount;
}

EditLock::Hold EditLock::threadHold()
{
    return static_cast<Hold>(hold.load());
}

}  // namespace Edit
