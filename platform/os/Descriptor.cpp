/*
 * Creates, signals, reads and waits on eventfd and timerfd descriptors. Errors of system calls go
 * through failed(), which stores errno as the thread's last error. The calls that read, write or
 * poll start again after EINTR, so a signal does not show up as a failure.
 */
#include "platform/os/Descriptor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

namespace {

// Call it right after the failing system call, before anything else can change errno.
int failed()
{
    setLastErrorFromErrno(errno);
    return -1;
}

timespec toTimespec(std::uint32_t milliseconds)
{
    timespec t{};
    t.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // The remainder keeps tv_nsec below one second: 1500 ms gives 1 s and 500000000 ns.
    t.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    return t;
}

}  // namespace

int createEventDescriptor()
{
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd < 0 ? failed() : fd;
}

int createSemaphoreDescriptor(std::uint64_t initial)
{
    // eventfd takes an unsigned int; without this check 0x100000000 would be cut to 0.
    if (initial > 0xFFFFFFFFu) {
        setLastError(87);
        return -1;
    }
    // Left blocking, unlike the event, because takeFromDescriptor waits inside read. EFD_SEMAPHORE
    // makes each read take 1 instead of the whole counter.
    const int fd = eventfd(static_cast<unsigned int>(initial), EFD_CLOEXEC | EFD_SEMAPHORE);
    return fd < 0 ? failed() : fd;
}

int createTimerDescriptor()
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return fd < 0 ? failed() : fd;
}

bool addToDescriptor(int fd, std::uint64_t n)
{
    for (;;) {
        if (write(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
            return true;
        }
        if (errno != EINTR) {
            failed();
            return false;
        }
    }
}

bool drainDescriptor(int fd)
{
    std::uint64_t value = 0;
    for (;;) {
        // One read empties an event's counter however often it was raised, or fetches a timer's
        // count of expiries.
        if (read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            return true;
        }
        // Only a non-blocking descriptor reports this; on an empty blocking one the read would
        // wait.
        if (errno == EAGAIN) {
            return true;
        }
        if (errno != EINTR) {
            failed();
            return false;
        }
    }
}

bool takeFromDescriptor(int fd)
{
    std::uint64_t value = 0;
    for (;;) {
        if (read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            return true;
        }
        if (errno != EINTR) {
            failed();
            return false;
        }
    }
}

int waitReadable(int fd, int timeoutMilliseconds)
{
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int n = poll(&p, 1, timeoutMilliseconds);
        if (n > 0) {
            // poll reports these two even though only POLLIN was asked for, so a positive result
            // alone does not mean readable.
            if (p.revents & (POLLERR | POLLNVAL)) {
                setLastError(6);
                return -1;
            }
            return 1;
        }
        if (n == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return failed();
        }
    }
}

bool setTimerInterval(int fd, std::uint32_t milliseconds)
{
    itimerspec spec{};
    // A first expiry of 0 disarms the timer; flags of 0 make the time relative to now.
    spec.it_value = toTimespec(milliseconds);
    spec.it_interval = toTimespec(milliseconds);
    if (timerfd_settime(fd, 0, &spec, nullptr) != 0) {
        failed();
        return false;
    }
    return true;
}

void closeDescriptor(int fd)
{
    // Lets the -1 of a failed creation be passed in without effect.
    if (fd >= 0) {
        close(fd);
    }
}

}  // namespace Platform::Os
