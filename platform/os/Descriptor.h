#pragma once

#include <cstdint>

namespace Platform::Os {

// Kernel objects of the program are file descriptors: events and semaphores are
// eventfds, timers timerfds. Every function that fails sets the thread's last
// error (ErrorCode.h) and returns -1 or false.

// A manual-reset event: readable while set. Non-blocking, so a reset never waits.
int createEventDescriptor();
// A counting semaphore: each blocking read takes one count.
int createSemaphoreDescriptor(std::uint64_t initial);
// A periodic monotonic timer, disarmed; readable after an expiry until it is read.
int createTimerDescriptor();

// Adds n to the counter (n > 0).
bool addToDescriptor(int fd, std::uint64_t n);
// Empties a non-blocking counter; an empty one is no failure.
bool drainDescriptor(int fd);
// Blocks until one count can be taken (semaphores).
bool takeFromDescriptor(int fd);
// Waits until the descriptor is readable without reading it; timeout -1 waits for ever.
// Returns 1 when readable, 0 on timeout, -1 on failure.
int waitReadable(int fd, int timeoutMilliseconds);

// First expiry after the interval, then every interval; 0 disarms.
bool setTimerInterval(int fd, std::uint32_t milliseconds);
void closeDescriptor(int fd);

}  // namespace Platform::Os
