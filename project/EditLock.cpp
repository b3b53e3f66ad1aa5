#include "project/EditLock.h"

#include "core/Exception.h"

namespace Edit {

namespace {

thread_local std::int32_t sectionCount = 0;

}  // namespace

void EditLock::lock()
{
    if (!lock_.lock()) {
        throw System::makeLastErrorException("pthread_rwlock_wrlock", "Edit::EditLock::lock");
    }
}

void EditLock::unlock()
{
    if (!lock_.unlock()) {
        throw System::makeLastErrorException("pthread_rwlock_unlock", "Edit::EditLock::unlock");
    }
}

void EditLock::lockShared()
{
    if (!lock_.lockShared()) {
        throw System::makeLastErrorException("pthread_rwlock_rdlock", "Edit::EditLock::lockShared");
    }
}

void EditLock::unlockShared()
{
    if (!lock_.unlockShared()) {
        throw System::makeLastErrorException("pthread_rwlock_unlock", "Edit::EditLock::unlockShared");
    }
}

std::int32_t& EditLock::threadSectionCount()
{
    return sectionCount;
}

}  // namespace Edit
