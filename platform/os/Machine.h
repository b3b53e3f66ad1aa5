#pragma once

#include <cstdint>
#include <string>

namespace Platform::Os {

// The process clock: monotonic nanoseconds, so the frequency is 10^9 ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Installed memory in kilobytes; false (and the thread's last error) when it cannot be read.
bool installedMemoryKilobytes(std::uint64_t& kilobytes);

// The processor's brand string ("" when unknown), as the CPU reports it.
std::string processorName();

}  // namespace Platform::Os
