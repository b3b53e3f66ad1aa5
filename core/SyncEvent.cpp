/*
 * Keeps an event as a descriptor that set makes readable and reset drains; wait and isSet merely
 * test it, so one set can release several waiters.
 */
#include "core/SyncEvent.h"

#include "core/Exception.h"
#include "platform/os/Descriptor.h"

namespace Sync {

Event::Event() : fd_(Platform::Os::createEventDescriptor())
{
    if (fd_ < 0) {
        throw System::makeLastErrorException("CreateEvent", "Sync::Event::Event");
    }
}

Event::~Event()
{
    Platform::Os::closeDescriptor(fd_);
}

void Event::set()
{
    // Must precede the descriptor write: a waiter woken by that write has to find the increment
    // when it loads with acquire.
    sets_.fetch_add(1, std::memory_order_release);
    Platform::Os::addToDescriptor(fd_, 1);
}

void Event::reset()
{
    Platform::Os::drainDescriptor(fd_);
}

void Event::wait()
{
    if (Platform::Os::waitReadable(fd_, -1) < 0) {
        throw System::makeLastErrorException("WaitForSingleObject", "Sync::Event::wait");
    }
    (void)sets_.load(std::memory_order_acquire);
}

bool Event::isSet() const
{
    return Platform::Os::waitReadable(fd_, 0) > 0;
}

}  // namespace Sync
