#include "platform/os/Machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

TEST(MachineTest, ClockCountsNanosecondsForward)
{
    EXPECT_EQ(Platform::Os::performanceFrequency(), 1000000000);
    const auto first = Platform::Os::performanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto second = Platform::Os::performanceCounter();
    EXPECT_GE(second - first, 2000000);
}

TEST(MachineTest, MemoryMatchesTheKernelsTotal)
{
    std::ifstream in("/proc/meminfo");
    std::string label;
    std::uint64_t total = 0;
    in >> label >> total;
    ASSERT_EQ(label, "MemTotal:");
    std::uint64_t kilobytes = 0;
    ASSERT_TRUE(Platform::Os::installedMemoryKilobytes(kilobytes));
    EXPECT_EQ(kilobytes, total);
}

#if defined(__x86_64__) || defined(__i386__)
// The 48 bytes of the extended leaves, register by register, or nullopt when the CPU has none.
std::optional<std::array<char, 48>> cpuidBrandBytes()
{
    if (__get_cpuid_max(0x80000000, nullptr) < 0x80000004) {
        return std::nullopt;
    }
    std::array<std::uint32_t, 12> registers{};
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        __cpuid(0x80000002 + leaf, registers[leaf * 4], registers[leaf * 4 + 1], registers[leaf * 4 + 2],
                registers[leaf * 4 + 3]);
    }
    std::array<char, 48> bytes{};
    std::memcpy(bytes.data(), registers.data(), bytes.size());
    return bytes;
}
#endif

std::string cpuinfoModelName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto first = line.find_first_not_of(" \t", line.find(':') + 1);
            const auto last = line.find_last_not_of(" \t");
            return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        }
    }
    return {};
}

// The name is the CPU's own brand string, untrimmed; the kernel's "model name" may differ
// from it (hypervisors, trimmed blanks), so it is only the source without a brand string.
TEST(MachineTest, ProcessorNameIsTheBrandStringUpToItsNul)
{
    const std::string name = Platform::Os::processorName();
#if defined(__x86_64__) || defined(__i386__)
    if (const auto bytes = cpuidBrandBytes()) {
        const std::string brand(bytes->begin(), std::find(bytes->begin(), bytes->end(), '\0'));
        if (!brand.empty()) {
            EXPECT_EQ(name, brand);
            return;
        }
    }
#endif
    EXPECT_EQ(name, cpuinfoModelName());
}

// One text a caller can pass on as it is: at most the 48 bytes of the brand, no NUL
// inside, the same on every call and on every thread.
TEST(MachineTest, ProcessorNameIsOneStableText)
{
    const std::string name = Platform::Os::processorName();
    EXPECT_LE(name.size(), 48u);
    EXPECT_EQ(name.find('\0'), std::string::npos);
    EXPECT_EQ(Platform::Os::processorName(), name);
    std::string fromThread;
    std::thread([&fromThread] { fromThread = Platform::Os::processorName(); }).join();
    EXPECT_EQ(fromThread, name);
}

}  // namespace

namespace {

TEST(MachineTest, ProcFiguresAreParsedOrRefused)
{
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    };
    const Case statm[] = {
        {"1234 567 89 10 0 11 0\n", 567},
        {"1234 0 0 0 0 0 0\n", 0},
        {"1234\n", std::nullopt},
        {"", std::nullopt},
        {"1234 -5 0\n", std::nullopt},
        {"1234 5x 0\n", std::nullopt},
        {"1234 99999999999999999999 0\n", std::nullopt},
    };
    for (const Case& c : statm) {
        std::uint64_t pages = 0;
        const bool read = Platform::Os::parseStatmResidentPages(c.text, pages);
        EXPECT_EQ(read, c.value.has_value()) << c.text;
        if (read && c.value) {
            EXPECT_EQ(pages, *c.value) << c.text;
        }
    }
    const Case meminfo[] = {
        {"MemTotal:       32768000 kB\nMemFree:         1000 kB\nMemAvailable:   16384000 kB\n", 16384000},
        {"MemAvailable:          0 kB\n", 0},
        // "MemFree" is not the figure, nor a later key starting like it.
        {"MemTotal: 1 kB\nMemFree: 2 kB\n", std::nullopt},
        {"MemAvailable: 12\n", std::nullopt},
        {"MemAvailable: 12 MB\n", std::nullopt},
        {"MemAvailable: x kB\n", std::nullopt},
        {"MemAvailable: 99999999999999999 kB\n", std::nullopt},
    };
    for (const Case& c : meminfo) {
        std::uint64_t kilobytes = 0;
        const bool read = Platform::Os::parseMemAvailableKilobytes(c.text, kilobytes);
        EXPECT_EQ(read, c.value.has_value()) << c.text;
        if (read && c.value) {
            EXPECT_EQ(kilobytes, *c.value) << c.text;
        }
    }
}

TEST(MachineTest, WorkingSetGrowsWithTouchedMemory)
{
    std::uint64_t before = 0;
    ASSERT_EQ(Platform::Os::processWorkingSetBytes(before), Platform::Os::kOk);
    EXPECT_GT(before, 0u);
    constexpr std::size_t kBytes = std::size_t(64) << 20;
    std::unique_ptr<char[]> block(new char[kBytes]);
    // Every page written, so that each becomes resident.
    for (std::size_t i = 0; i < kBytes; i += 4096) {
        block[i] = static_cast<char>(i);
    }
    std::uint64_t after = 0;
    ASSERT_EQ(Platform::Os::processWorkingSetBytes(after), Platform::Os::kOk);
    volatile char keep = block[kBytes - 4096];
    (void)keep;
    EXPECT_GE(after, before + kBytes - (std::uint64_t(4) << 20));
}

TEST(MachineTest, AvailableMemoryLiesWithinTheInstalledMemory)
{
    std::uint64_t available = 0;
    ASSERT_EQ(Platform::Os::availablePhysicalMemoryBytes(available), Platform::Os::kOk);
    std::uint64_t installed = 0;
    ASSERT_TRUE(Platform::Os::installedMemoryKilobytes(installed));
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, installed * 1024);
}

// The mappings of this process that overlap the range, each with whether it holds the
// large-page advice ("hg" among its flags in /proc/self/smaps).
std::vector<std::pair<std::uintptr_t, bool>> advisedMappings(std::uintptr_t begin, std::uintptr_t end)
{
    std::vector<std::pair<std::uintptr_t, bool>> found;
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        std::uintptr_t low = 0;
        std::uintptr_t high = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> low >> dash >> high && dash == '-') {
            inside = low < end && high > begin;
            if (inside) {
                found.emplace_back(low, false);
            }
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            found.back().second = (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return found;
}

// A block of megabytes is advised in the whole large pages it holds and nowhere else; a block
// smaller than one large page is left as it is.
TEST(MachineTest, LargePageAdviceCoversTheWholeLargePagesOfABlock)
{
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
        GTEST_SKIP() << "the kernel has no large pages for ordinary memory";
    }
    constexpr std::size_t kLarge = std::size_t(2) << 20;
    constexpr std::size_t kSpan = 4 * kLarge;
    void* mapped = mmap(nullptr, kSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (base + kLarge - 1) & ~(kLarge - 1);
    // A block that starts a page into a large page and ends a page into the one after the next:
    // only the whole large page between holds the advice.
    const std::uintptr_t start = aligned + 4096;
    Platform::Os::adviseLargePages(reinterpret_cast<void*>(start), 2 * kLarge);
    const auto mappings = advisedMappings(base, base + kSpan);
    std::vector<std::uintptr_t> advised;
    for (const auto& [low, flagged] : mappings) {
        if (flagged) {
            advised.push_back(low);
        }
    }
    EXPECT_EQ(advised, std::vector<std::uintptr_t>{aligned + kLarge});

    // Below one large page nothing is advised, and the mapping stays one.
    void* small = mmap(nullptr, kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(small, MAP_FAILED);
    const auto smallBase = reinterpret_cast<std::uintptr_t>(small);
    Platform::Os::adviseLargePages(reinterpret_cast<void*>(smallBase + 4096), kLarge - 8192);
    for (const auto& [low, flagged] : advisedMappings(smallBase, smallBase + kLarge)) {
        EXPECT_FALSE(flagged) << std::hex << low;
    }
    munmap(small, kLarge);
    munmap(mapped, kSpan);
}

}  // namespace
