/*
 * Tests the event, semaphore and timer wrappers. Blocking is shown by running the wait on a second
 * thread through std::async and checking that its future is not ready after 100 ms; the main
 * thread then signals, and get() joins the waiter. The timer tests do not wait for an expiry but
 * ask the kernel, through the timer's descriptor, how it is armed.
 */
#include <gtest/gtest.h>

#include <sys/timerfd.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/SyncEvent.h"
#include "core/SyncSemaphore.h"
#include "core/SyncTimer.h"

namespace {

using namespace std::chrono_literals;

// A call that must block: it has not returned after a generous while.
void expectBlocked(std::future<void>& done)
{
    // The future has to come from std::launch::async; a deferred one would report deferred here,
    // not timeout.
    EXPECT_EQ(done.wait_for(100ms), std::future_status::timeout);
}

TEST(SyncEventTest, StaysSignalledUntilReset)
{
    Sync::Event event;
    EXPECT_FALSE(event.isSet());
    event.set();
    EXPECT_TRUE(event.isSet());
    event.wait();
    event.wait();  // a wait does not consume a manual-reset event
    EXPECT_TRUE(event.isSet());
    event.set();
    event.reset();
    EXPECT_FALSE(event.isSet());
    event.reset();  // resetting a reset event is harmless
    EXPECT_FALSE(event.isSet());
}

TEST(SyncEventTest, WaitReturnsWhenAnotherThreadSets)
{
    Sync::Event event;
    auto waiter = std::async(std::launch::async, [&] { event.wait(); });
    expectBlocked(waiter);
    event.set();
    // Returns once the waiter has woken; if set() failed to wake it, the test would hang here.
    waiter.get();
}

TEST(SyncSemaphoreTest, WithoutMaximumNothingWaits)
{
    Sync::Semaphore semaphore;
    EXPECT_FALSE(semaphore.hasHandle());
    semaphore.setMax(0);
    EXPECT_FALSE(semaphore.hasHandle());
    // With no maximum set there is no handle and nothing to count, so even 100 acquires return at
    // once.
    for (int i = 0; i < 100; ++i) {
        semaphore.acquire();
    }
    semaphore.release(5);
}

TEST(SyncSemaphoreTest, CountsAndKeepsTheFirstMaximum)
{
    Sync::Semaphore semaphore;
    semaphore.setMax(2);
    // Ignored because a maximum is already set. Were it to count, the third acquire below would
    // not block.
    semaphore.setMax(5);
    semaphore.acquire();
    semaphore.acquire();
    auto third = std::async(std::launch::async, [&] { semaphore.acquire(); });
    expectBlocked(third);
    semaphore.release(1);
    third.get();

    // release(n) gives back n counts at once.
    semaphore.release(2);
    semaphore.acquire();
    semaphore.acquire();
    auto next = std::async(std::launch::async, [&] { semaphore.acquire(); });
    expectBlocked(next);
    // The waiter has to be let go before the test ends, because the destructor of an async future
    // waits for its thread.
    semaphore.release(1);
    next.get();
}

std::chrono::nanoseconds toDuration(const timespec& t)
{
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

TEST(SyncTimerTest, IntervalIsArmedPeriodicallyAndCleared)
{
    Sync::Timer timer;
    EXPECT_TRUE(timer.getHandle().resetByWait);
    itimerspec spec{};
    // A remaining time of zero is how timerfd reports a timer that is not armed.
    ASSERT_EQ(timerfd_gettime(timer.getHandle().fd, &spec), 0);
    EXPECT_EQ(toDuration(spec.it_value), 0ns);  // idle until setInterval

    timer.setInterval(12);
    ASSERT_EQ(timerfd_gettime(timer.getHandle().fd, &spec), 0);
    EXPECT_EQ(toDuration(spec.it_interval), 12ms);
    EXPECT_GT(toDuration(spec.it_value), 0ns);
    // it_value is the time left until the next expiry, so it lies anywhere above zero up to the
    // interval.
    EXPECT_LE(toDuration(spec.it_value), 12ms);

    timer.clear();
    ASSERT_EQ(timerfd_gettime(timer.getHandle().fd, &spec), 0);
    EXPECT_EQ(toDuration(spec.it_value), 0ns);
    EXPECT_EQ(toDuration(spec.it_interval), 0ns);
}

TEST(SyncTimerTest, SettingAgainRestartsThePhase)
{
    Sync::Timer timer;
    timer.setInterval(60000);
    timer.setInterval(5000);
    itimerspec spec{};
    ASSERT_EQ(timerfd_gettime(timer.getHandle().fd, &spec), 0);
    EXPECT_EQ(toDuration(spec.it_interval), 5000ms);
    // The first expiry counts from the second call, not the first.
    EXPECT_LE(toDuration(spec.it_value), 5000ms);
    // The lower bound allows a second to pass between arming the timer and reading it.
    EXPECT_GT(toDuration(spec.it_value), 4000ms);
}

}  // namespace
