/*
 * Reads clock, memory and processor figures from the kernel and the CPU, and gives advice on large
 * pages. The two memory figures in bytes take one path: a /proc file is read whole, a separate
 * parser picks the number out of the text, and the caller scales it to bytes after a range check.
 * A file that cannot be read reports its errno, while text that does not parse reports invalid
 * data. Results are written only on success by the functions that return an HResult.
 */
#include "platform/os/Machine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/os/ErrorCode.h"

namespace Platform::Os {

std::int64_t performanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast comes before the multiplication so that it is done in 64 bits: 2 s and 5 ns give
    // 2000000005.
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
    // totalram counts blocks of mem_unit bytes, so both are needed: 2097152 blocks of 4096 bytes
    // are 8388608 kilobytes. Widening first keeps the product from wrapping where unsigned long
    // has 32 bits.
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
    // Leaf 0x80000000 returns the highest extended leaf in eax; the brand needs leaves up to
    // 0x80000004.
    if (__get_cpuid(0x80000000, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000004) {
        return {};
    }
    // Three leaves of 16 bytes make 48; the last byte stays zero and ends the string even when the
    // CPU fills all the others.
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
        // The first such line decides, so on a machine with many processors the rest is not read.
        // "model name : X" gives "X".
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                return trimmed(line.substr(colon + 1));
            }
        }
    }
    return {};
}

// A /proc file whole; its size is unknown beforehand, so it is read to the end.
HResult readProcFile(const char* path, std::string& text)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        setLastErrorFromErrno(error);
        return hresultFromErrno(error);
    }
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved before close, which may change errno.
            const int error = errno;
            ::close(fd);
            setLastErrorFromErrno(error);
            return hresultFromErrno(error);
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return kOk;
}

// A decimal count that fits 64 bits, from the stream's next word.
bool readCount(std::istream& in, std::uint64_t& value)
{
    std::string word;
    // At most 19 digits are accepted, and 9999999999999999999 is still below 2^64, so stoull
    // cannot throw. Signs fail the digit test.
    if (!(in >> word) || word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoull(word);
    return true;
}

constexpr std::uint32_t kErrorInvalidData = 13;

HResult invalidData()
{
    setLastError(kErrorInvalidData);
    return hresultFromWin32(kErrorInvalidData);
}

}  // namespace

bool parseStatmResidentPages(const std::string& text, std::uint64_t& pages)
{
    std::istringstream in(text);
    std::uint64_t size = 0;
    // The first field is read only to step over it; the second is the resident count.
    return readCount(in, size) && readCount(in, pages);
}

bool parseMemAvailableKilobytes(const std::string& text, std::uint64_t& kilobytes)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) {
            continue;
        }
        // 13 is the length of "MemAvailable:". The limit below lets the caller multiply by 1024
        // without overflow. On false, kilobytes may already hold a number and must not be used.
        std::istringstream fields(line.substr(13));
        std::string unit;
        // The kernel states kB; a line without that unit is not the figure this reads.
        return readCount(fields, kilobytes) && (fields >> unit) && unit == "kB"
               && kilobytes <= std::numeric_limits<std::uint64_t>::max() / 1024;
    }
    return false;
}

HResult processWorkingSetBytes(std::uint64_t& bytes)
{
    std::string text;
    if (const HResult hr = readProcFile("/proc/self/statm", text); hr < 0) {
        return hr;
    }
    std::uint64_t pages = 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    // The page size is tested before it divides. 2500 pages of 4096 bytes give 10240000.
    if (!parseStatmResidentPages(text, pages) || pageSize <= 0
        || pages > std::numeric_limits<std::uint64_t>::max() / static_cast<std::uint64_t>(pageSize)) {
        return invalidData();
    }
    bytes = pages * static_cast<std::uint64_t>(pageSize);
    return kOk;
}

HResult availablePhysicalMemoryBytes(std::uint64_t& bytes)
{
    std::string text;
    if (const HResult hr = readProcFile("/proc/meminfo", text); hr < 0) {
        return hr;
    }
    std::uint64_t kilobytes = 0;
    if (!parseMemAvailableKilobytes(text, kilobytes)) {
        return invalidData();
    }
    bytes = kilobytes * 1024;
    return kOk;
}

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

void adviseLargePages(void* address, std::size_t bytes)
{
    // The extents of a large page: below one, advice would only split the mapping.
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    // The start is rounded up and the end down to 2 MiB, so only whole large pages inside the
    // range are advised: 5 MiB from 0x100000 gives 0x200000 to 0x600000. 2 MiB from the same start
    // holds no aligned page, both ends become 0x200000, and nothing is done.
    const std::uintptr_t first = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLarge - 1);
    if (address == nullptr || bytes < kLarge || first >= last) {
        return;
    }
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace Platform::Os
