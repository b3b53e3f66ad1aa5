/*
 * Runs the descriptor helpers against the real kernel: counters, semaphores and timers are all
 * observed through waitReadable, which gives 1 when there is something to read and 0 when the time
 * runs out. Failing calls are checked through the last error. Two further tests cover the name and
 * nice value of a thread, on short-lived threads so that the test runner's own stay as they are.
 */
#include "platform/os/Descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/os/ErrorCode.h"
#include "platform/os/Thread.h"

namespace {

using namespace Platform::Os;

TEST(DescriptorTest, EventIsReadableUntilDrained)
{
    const int fd = createEventDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(waitReadable(fd, 0), 0);
    EXPECT_TRUE(addToDescriptor(fd, 1));
    EXPECT_TRUE(addToDescriptor(fd, 1));
    EXPECT_EQ(waitReadable(fd, 0), 1);
    EXPECT_EQ(waitReadable(fd, 0), 1);  // waiting does not consume it
    // One drain takes the sum of both additions, unlike the semaphore below, which gives up one
    // count at a time.
    EXPECT_TRUE(drainDescriptor(fd));
    EXPECT_EQ(waitReadable(fd, 0), 0);
    EXPECT_TRUE(drainDescriptor(fd));  // draining an empty one is no failure
    closeDescriptor(fd);
}

TEST(DescriptorTest, SemaphoreGivesOneCountPerTake)
{
    const int fd = createSemaphoreDescriptor(2);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(takeFromDescriptor(fd));
    EXPECT_TRUE(takeFromDescriptor(fd));
    EXPECT_EQ(waitReadable(fd, 0), 0);
    EXPECT_TRUE(addToDescriptor(fd, 3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(takeFromDescriptor(fd));
    }
    EXPECT_EQ(waitReadable(fd, 0), 0);
    closeDescriptor(fd);
}

TEST(DescriptorTest, TimerExpiresAfterItsIntervalAndIsDisarmedByZero)
{
    const int fd = createTimerDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(waitReadable(fd, 0), 0);
    ASSERT_TRUE(setTimerInterval(fd, 5));
    EXPECT_EQ(waitReadable(fd, 5000), 1);
    EXPECT_TRUE(drainDescriptor(fd));
    ASSERT_TRUE(setTimerInterval(fd, 0));
    EXPECT_EQ(waitReadable(fd, 0), 0);
    closeDescriptor(fd);
}

TEST(DescriptorTest, FailuresSetTheLastError)
{
    // Cleared first, so that the code read afterwards comes from the failing call.
    setLastError(0);
    EXPECT_FALSE(addToDescriptor(-1, 1));
    EXPECT_EQ(lastError(), win32ErrorFromErrno(EBADF));
    // 2^32 is one more than 32 bits hold; cut to 32 bits it would become a count of 0, so it has
    // to be refused instead.
    EXPECT_EQ(createSemaphoreDescriptor(0x100000000ull), -1);
    EXPECT_EQ(lastError(), 87u);
}

TEST(ThreadTest, NameIsCutToFifteenBytes)
{
    std::string name;
    std::thread([&] {
        setCurrentThreadName("RenderObjectWorkerAudio");
        name = currentThreadName();
    }).join();
    EXPECT_EQ(name, "RenderObjectWor");
}

TEST(ThreadTest, NiceValueIsPerThread)
{
    const int base = currentThreadNice();
    // At 19 the new thread could not differ from this one and the test would show nothing.
    if (base > 18) {
        GTEST_SKIP() << "already at the lowest priority";
    }
    int inside = 0;
    std::thread([&] {
        // A failed assertion leaves only the lambda; inside then stays 0 and the check after the
        // join fails as well.
        ASSERT_TRUE(setCurrentThreadNice(19));
        inside = currentThreadNice();
    }).join();
    EXPECT_EQ(inside, 19);
    EXPECT_EQ(currentThreadNice(), base);
}

}  // namespace
