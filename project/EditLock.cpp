#include "project/EditLock.h"

#include <atomic>

#include "core/Exception.h"

namespace Edit {

namespace {

thread_local std::int32_t sectionCount = 0;
std::atomic<EditLock::Observer*> observer{nullptr};

}  // namespace

void EditLock::lock()
{
    if (!lock_.lock()) {
        throw System::makeLastErrorException("pthread_rwlock_wrlock", "Edit::EditLock::lock");
    }
    if (auto* seen = observer.load()) {
        seen->acquired(*this, false);
    }
}

void EditLock::unlock()
{
    if (auto* seen = observer.load()) {
        seen->released(*this, false);
    }
    if (!lock_.unlock()) {
        throw System::makeLastErrorException("pthread_rwlock_unlock", "Edit::EditLock::unlock");
    }
}

void EditLock::lockShared()
{
    if (!lock_.lockShared()) {
        throw System::makeLastErrorException("pthread_rwlock_rdlock", "Edit::EditLock::lockShared");
    }
    if (auto* seen = observer.load()) {
        seen->acquired(*this, true);
    }
}

void EditLock::unlockShared()
{
    if (auto* seen = observer.load()) {
        seen->released(*this, true);
    }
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

}  // namespace Edit
