#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Seconds from start until now.
inline double seconds(Clock::time_point start)
{
    return seconds(Clock::now() - start);
}

// The upper middle of an even count, so a two-run median is the slower run.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace Bench
