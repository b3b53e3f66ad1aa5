/*
 * Counts free places in a descriptor created by the first effective setMax; before that, acquire
 * and release return at once.
 */
#include "core/SyncSemaphore.h"

#include "core/Exception.h"
#include "platform/os/Descriptor.h"
#include "platform/os/ErrorCode.h"

namespace Sync {

Semaphore::~Semaphore()
{
    Platform::Os::closeDescriptor(fd_);
}

void Semaphore::setMax(int n)
{
    if (fd_ >= 0 || n == 0) {
        return;
    }
    if (n < 0) {
        // No system call has failed here, so the error that makeLastErrorException is to report
        // must be set first.
        Platform::Os::setLastError(87);
        throw System::makeLastErrorException("CreateSemaphore", "Sync::Semaphore::setMax");
    }
    const int fd = Platform::Os::createSemaphoreDescriptor(static_cast<unsigned>(n));
    if (fd < 0) {
        throw System::makeLastErrorException("CreateSemaphore", "Sync::Semaphore::setMax");
    }
    // Stored after the check, so a failed creation leaves fd_ at -1 and setMax can be tried again.
    fd_ = fd;
}

void Semaphore::acquire()
{
    if (fd_ < 0) {
        return;
    }
    if (!Platform::Os::takeFromDescriptor(fd_)) {
        throw System::makeLastErrorException("WaitForSingleObject", "Sync::Semaphore::acquire");
    }
}

void Semaphore::release(int n)
{
    if (fd_ < 0 || n <= 0) {
        return;
    }
    Platform::Os::addToDescriptor(fd_, static_cast<unsigned>(n));
}

}  // namespace Sync
