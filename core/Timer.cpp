/*
 * Runs callbacks at an interval through a timer descriptor watched by the message loop. Timer::set
 * arms the descriptor and registers a handler that knows only the timer's identifier; when the
 * loop calls it, dispatch finds the callback in a map shared by all timers. Timer::clear undoes
 * this, and the destructor calls it.
 */
#include "core/Timer.h"

#include <atomic>
#include <unordered_map>

#include "core/CoreHooks.h"
#include "core/Exception.h"
#include "platform/os/Descriptor.h"
#include "platform/os/ErrorCode.h"

namespace System {

namespace {

// Interface thread only, as the timers themselves.
std::unordered_map<std::uintptr_t, Timer::Callback>& callbacks()
{
    static std::unordered_map<std::uintptr_t, Timer::Callback> map;
    return map;
}

std::uintptr_t nextId()
{
    static std::atomic<std::uintptr_t> counter{0};
    std::uintptr_t id = ++counter;
    // In id_ a 0 means a stopped timer, so a counter that wraps round skips it.
    while (id == 0) {
        id = ++counter;
    }
    return id;
}

constexpr std::uint32_t kInvalidWindowHandle = 1400;

}  // namespace

Timer::~Timer()
{
    try {
        clear();
    } catch (const std::exception&) {
        // Already logged by the error builder; a destructor must not throw.
    }
}

void Timer::set(std::uint32_t milliseconds, Callback callback)
{
    // An interval of 0 is what clear uses to stop the descriptor, so 0 becomes 1 millisecond here.
    const std::uint32_t interval = milliseconds == 0 ? 1 : milliseconds;
    if (id_ == 0) {
        const auto& add = coreHooks().addLoopHandle;
        if (!add) {
            Platform::Os::setLastError(kInvalidWindowHandle);
            throw makeLastErrorException("SetTimer", "System::Timer::set");
        }
        const int fd = Platform::Os::createTimerDescriptor();
        if (fd < 0 || !Platform::Os::setTimerInterval(fd, interval)) {
            Platform::Os::closeDescriptor(fd);
            throw makeLastErrorException("SetTimer", "System::Timer::set");
        }
        const std::uintptr_t id = nextId();
        // The handler holds the identifier, not the object: a call that comes after clear finds no
        // callback and does nothing.
        if (!add({fd, true}, [id] { Timer::dispatch(id); })) {
            Platform::Os::closeDescriptor(fd);
            Platform::Os::setLastError(kInvalidWindowHandle);
            throw makeLastErrorException("SetTimer", "System::Timer::set");
        }
        // Stored only once registration has succeeded, so a throw above leaves the timer stopped.
        fd_ = fd;
        id_ = id;
    } else if (!Platform::Os::setTimerInterval(fd_, interval)) {
        throw makeLastErrorException("SetTimer", "System::Timer::set");
    }
    callbacks()[id_] = std::move(callback);
}

void Timer::clear()
{
    if (id_ == 0) {
        return;
    }
    if (!Platform::Os::setTimerInterval(fd_, 0)) {
        throw makeLastErrorException("KillTimer", "System::Timer::clear");
    }
    if (coreHooks().removeLoopHandle) {
        coreHooks().removeLoopHandle({fd_, true});
    }
    // Closed after the hook has been told to let go, since the system may reuse the number at
    // once.
    Platform::Os::closeDescriptor(fd_);
    fd_ = -1;
    callbacks().erase(id_);
    id_ = 0;
}

void Timer::dispatch(std::uintptr_t id)
{
    const auto found = callbacks().find(id);
    if (found == callbacks().end()) {
        return;
    }
    // The callback may clear its own timer, which destroys the stored copy.
    const Callback callback = found->second;
    if (callback) {
        callback();
    }
}

}  // namespace System
