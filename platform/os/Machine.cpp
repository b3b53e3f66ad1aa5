#include "platform/os/Machine.h"

#include <sys/sysinfo.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

std::int64_t performanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t performanceFrequency()
{
    return 1000000000;
}

bool installedMemoryKilobytes(std::uint64_t& kilobytes)
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    kilobytes = static_cast<std::uint64_t>(info.totalram) * info.mem_unit / 1024;
    return true;
}

namespace {

std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

#if defined(__x86_64__) || defined(__i386__)
std::string cpuidBrand()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0x80000000, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000004) {
        return {};
    }
    char brand[49] = {};
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        __get_cpuid(0x80000002 + leaf, &eax, &ebx, &ecx, &edx);
        std::memcpy(brand + leaf * 16, &eax, 4);
        std::memcpy(brand + leaf * 16 + 4, &ebx, 4);
        std::memcpy(brand + leaf * 16 + 8, &ecx, 4);
        std::memcpy(brand + leaf * 16 + 12, &edx, 4);
    }
    return brand;
}
#endif

std::string cpuinfoModelName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                return trimmed(line.substr(colon + 1));
            }
        }
    }
    return {};
}

}  // namespace

std::string processorName()
{
#if defined(__x86_64__) || defined(__i386__)
    // Kept as the CPU gives it (up to its NUL, leading blanks included).
    std::string brand = cpuidBrand();
    if (!brand.empty()) {
        return brand;
    }
#endif
    return cpuinfoModelName();
}

}  // namespace Platform::Os
