#pragma once

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Bench {

// The first two processors this process may run on, as taskset's list.
inline std::string twoCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::string list;
    int found = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && found < 2; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            list += (found++ ? "," : "") + std::to_string(cpu);
        }
    }
    return list;
}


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

// Whether the shell command ran and exited 0.
inline bool runCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// As runCommand, and `peakKilobytes` is raised to the command's own peak resident size. The
// command is started by a small interpreter: a child forked from this process would report this
// process's size at the fork as its peak. Left as it was when the peak could not be read.
inline bool runCommandPeak(const std::string& command, long& peakKilobytes)
{
    if (::setenv("QV_BENCH_COMMAND", command.c_str(), 1) != 0) {
        return false;
    }
    std::FILE* runner = ::popen("/usr/bin/python3 -c 'import os, resource, subprocess, sys\n"
                                "code = subprocess.run(os.environ[\"QV_BENCH_COMMAND\"], shell=True, "
                                "stdout=sys.stderr).returncode\n"
                                "print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)'",
                                "r");
    if (runner == nullptr) {
        return false;
    }
    int code = -1;
    long peak = 0;
    const bool read = std::fscanf(runner, "%d %ld", &code, &peak) == 2;
    const int status = ::pclose(runner);
    if (!read || status != 0) {
        return false;
    }
    peakKilobytes = std::max(peakKilobytes, peak);
    return code == 0;
}

// This process's peak resident size.
inline long ownPeakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace Bench
