#pragma once

// What the GPU benchmarks share: the measurement runs in a child process per llvmpipe thread
// count, since llvmpipe reads its thread count when the driver loads.

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace Bench {

// In the child, runs measure(); in the parent, starts the program once per thread count, with
// `environment` ("NAME=value ") before the command. 0 when every child succeeded.
template <class Measure>
int runPerThreadCount(const char* program, std::initializer_list<const char*> threadCounts, Measure measure,
                      const std::string& environment = "")
{
    if (std::getenv("QV_BENCH_CHILD") != nullptr) {
        return measure();
    }
    int status = 0;
    for (const char* threads : threadCounts) {
        const std::string command =
            "QV_BENCH_CHILD=1 " + environment + "LP_NUM_THREADS=" + threads + " '" + program + "'";
        status |= std::system(command.c_str());
    }
    return status == 0 ? 0 : 1;
}

}  // namespace Bench
