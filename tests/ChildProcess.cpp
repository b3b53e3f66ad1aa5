/*
 * Runs test bodies in forked children and turns how they end into one number; the address-space
 * variant sets its limit inside the child, so the test program itself stays unrestricted.
 */
#include "ChildProcess.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace TestSupport {

std::uint64_t processStatus(const char* key)
{
    const std::string_view wanted(key);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(wanted, 0) == 0) {
            // strtoull skips the blanks after the key and stops at the unit.
            return std::strtoull(line.c_str() + wanted.size(), nullptr, 10);
        }
    }
    return 0;
}

int runChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        // _exit does not flush the stdio buffers, so it is done here.
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runChildWithAddressSpace(std::uint64_t growth, const std::function<int()>& body)
{
    return runChild([&] {
        // VmSize is given in kB, hence the 1024.
        const rlim_t bytes = processStatus("VmSize:") * 1024 + growth;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        return body();
    });
}

}  // namespace TestSupport
