#include "platform/os/Machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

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

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

TEST(MachineTest, ProcessorNameIsTheModelName)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    std::string model;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            model = trimmed(line.substr(line.find(':') + 1));
            break;
        }
    }
    if (model.empty()) {
        GTEST_SKIP() << "no model name in /proc/cpuinfo";
    }
    EXPECT_EQ(trimmed(Platform::Os::processorName()), model);
}

}  // namespace
