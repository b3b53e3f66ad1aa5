#pragma once

#include <cstdint>
#include <functional>

namespace TestSupport {

// The number after the key ("VmSize:", "Threads:") in this process's /proc/self/status; 0
// when the line is missing.
std::uint64_t processStatus(const char* key);

// Runs the body in a forked child; its return value is the exit status (98 when it
// threw, 128 + signal when it died), so a crash or an allocation failure cannot take
// the test program down with it.
int runChild(const std::function<int()>& body);

// The same with the child's address space allowed to grow by at most that many bytes
// over what it already uses.
int runChildWithAddressSpace(std::uint64_t growth, const std::function<int()>& body);

}  // namespace TestSupport
