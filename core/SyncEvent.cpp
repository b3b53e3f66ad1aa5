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
}

bool Event::isSet() const
{
    return Platform::Os::waitReadable(fd_, 0) > 0;
}

}  // namespace Sync
