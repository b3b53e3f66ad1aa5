#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

// The process clock: monotonic nanoseconds, so the frequency is 10^9 ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Installed memory in kilobytes; false (and the thread's last error) when it cannot be read.
bool installedMemoryKilobytes(std::uint64_t& kilobytes);

// The process's working set: its resident pages (the second field of /proc/self/statm) times
// the page size.
HResult processWorkingSetBytes(std::uint64_t& bytes);
// The machine's available physical memory: "MemAvailable" of /proc/meminfo.
HResult availablePhysicalMemoryBytes(std::uint64_t& bytes);
// The readers of those two files' text; false when the figure is missing or malformed.
bool parseStatmResidentPages(const std::string& text, std::uint64_t& pages);
bool parseMemAvailableKilobytes(const std::string& text, std::uint64_t& kilobytes);

// The processor's brand string ("" when unknown), as the CPU reports it.
std::string processorName();

// Asks the kernel to back the range with large pages where it first touches it, so that a
// fresh block of megabytes costs a few faults instead of one a page. Advice only: a range
// too small to hold a large page, or a kernel without them, changes nothing.
void adviseLargePages(void* address, std::size_t bytes);

}  // namespace Platform::Os
