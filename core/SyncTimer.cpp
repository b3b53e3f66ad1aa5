/*
 * Wraps a timer descriptor that lives as long as the object: setInterval arms it, clear disarms
 * it, and failures raise exceptions.
 */
#include "core/SyncTimer.h"

#include "core/Exception.h"
#include "platform/os/Descriptor.h"

namespace Sync {

Timer::Timer() : fd_(Platform::Os::createTimerDescriptor())
{
    if (fd_ < 0) {
        throw System::makeLastErrorException("CreateWaitableTimer", "Sync::Timer::Timer");
    }
}

Timer::~Timer()
{
    Platform::Os::closeDescriptor(fd_);
}

void Timer::setInterval(std::uint32_t milliseconds)
{
    // An interval of 0 would disarm the descriptor; the shortest period is 1 ms.
    if (!Platform::Os::setTimerInterval(fd_, milliseconds == 0 ? 1 : milliseconds)) {
        throw System::makeLastErrorException("SetWaitableTimer", "Sync::Timer::setInterval");
    }
}

void Timer::clear()
{
    // Interval 0 disarms the timer but keeps the descriptor open, so handles already given out
    // stay valid and setInterval can start it again.
    if (!Platform::Os::setTimerInterval(fd_, 0)) {
        throw System::makeLastErrorException("CancelWaitableTimer", "Sync::Timer::clear");
    }
}

}  // namespace Sync
