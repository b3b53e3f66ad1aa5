#include "platform/os/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

namespace {

struct Opened {
    int count = 0;
    int error = 0;  // what stopped the opening; 0 when every one was opened
};

// Opens up to `wanted` descriptors for real (descriptors inherited from the
// parent count against the limit too) and closes them again.
Opened openDescriptors(int wanted)
{
    std::vector<int> held;
    held.reserve(std::size_t(wanted));
    Opened opened;
    while (int(held.size()) < wanted) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            opened.error = errno;
            break;
        }
        held.push_back(fd);
    }
    opened.count = int(held.size());
    for (const int fd : held) {
        close(fd);
    }
    return opened;
}

}  // namespace

std::string checkStartLimits(int descriptors, std::uint64_t addressBytes)
{
    Opened opened = openDescriptors(descriptors);
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Only a soft limit too low for the start is raised, so an ordinary start
    // leaves the limit its children inherit as it found it.
    if (opened.error == EMFILE && files.rlim_cur < files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            files = raised;
            opened = openDescriptors(descriptors);
        }
    }
    char line[160];
    // Any other failure (no /dev/null in a bare sandbox) says nothing about the limit.
    if (opened.error == EMFILE || opened.error == ENFILE) {
        std::snprintf(line, sizeof line, "cannot open %d file descriptors: %d are free under the limit of %llu",
                      descriptors, opened.count, static_cast<unsigned long long>(files.rlim_cur));
        return line;
    }
    void* reserve = mmap(nullptr, addressBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve == MAP_FAILED) {
        if (errno != ENOMEM) {
            return {};
        }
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

namespace {

std::atomic<int> immediateExitScopes{0};

void exitAtOnce()
{
    if (immediateExitScopes.load() > 0) {
        std::fflush(nullptr);
        ::_exit(1);
    }
}

}  // namespace

ImmediateExitScope::ImmediateExitScope()
{
    // Exit handlers run last registered first: registered again with each scope, the check
    // runs ahead of the handlers the libraries set up before the scope began.
    std::atexit(exitAtOnce);
    immediateExitScopes.fetch_add(1);
}

ImmediateExitScope::~ImmediateExitScope()
{
    immediateExitScopes.fetch_sub(1);
}

}  // namespace Platform::Os
