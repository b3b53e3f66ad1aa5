#pragma once

// What the benchmarks time with: seconds since a start, the median of runs, an outside command.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The machine may be shared; a median shrugs off the odd slow run.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Whether the shell command ran and exited 0.
inline bool runCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

}  // namespace Bench
