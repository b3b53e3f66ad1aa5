#include "platform/os/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <vector>

extern char** environ;

namespace Platform::Os {

std::filesystem::path executablePath()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> args;
    args.push_back(program.string());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // The new program must not share our process group, so that closing this
    // one (or its terminal) does not take it along.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

std::string checkStartLimits(int descriptors, std::uint64_t addressBytes)
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    // Opened for real: descriptors inherited from the parent count against the limit too.
    std::vector<int> held;
    held.reserve(std::size_t(descriptors));
    while (int(held.size()) < descriptors) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            break;
        }
        held.push_back(fd);
    }
    const int opened = int(held.size());
    for (const int fd : held) {
        close(fd);
    }
    char line[160];
    if (opened < descriptors) {
        std::snprintf(line, sizeof line, "cannot open %d file descriptors: %d are free under the limit of %llu",
                      descriptors, opened, static_cast<unsigned long long>(files.rlim_cur));
        return line;
    }
    void* reserve = mmap(nullptr, addressBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve == MAP_FAILED) {
        rlimit address{};
        const auto megabytes = static_cast<unsigned long long>(addressBytes >> 20);
        if (getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY) {
            std::snprintf(line, sizeof line, "cannot reserve %llu MB of address space under the limit of %llu MB",
                          megabytes, static_cast<unsigned long long>(address.rlim_cur >> 20));
        } else {
            std::snprintf(line, sizeof line, "cannot reserve %llu MB of address space", megabytes);
        }
        return line;
    }
    munmap(reserve, addressBytes);
    return {};
}

}  // namespace Platform::Os
