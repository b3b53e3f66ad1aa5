/*
 * Drives System::Timer with no real message loop. The fixture replaces the loop hooks in the
 * shared CoreHooks, so set() hands its wait handle and callback to the test, which then plays the
 * loop by calling the callback or Timer::dispatch(). The last test leaves the hook empty or lets
 * it refuse, and expects set() to throw and the timer to stay idle.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"

namespace {

// The message loop as the timers see it: the test fires the timers itself.
class TimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Returning true tells the timer that the loop took the handle; the last test shows what
        // false leads to.
        hooks->addLoopHandle = [this](Sync::WaitHandle handle, std::function<void()> callback) {
            added.push_back(handle.fd);
            EXPECT_TRUE(handle.resetByWait);
            fire = std::move(callback);
            return true;
        };
        hooks->removeLoopHandle = [this](Sync::WaitHandle handle) { removed.push_back(handle.fd); };
    }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};

    std::vector<int> added;
    std::vector<int> removed;
    std::function<void()> fire;
};

TEST_F(TimerTest, SetTwiceKeepsOneIdentifierAndOnlyTheSecondCallback)
{
    System::Timer timer;
    int first = 0;
    int second = 0;
    timer.set(100, [&] { ++first; });
    const auto id = timer.getId();
    EXPECT_NE(id, 0u);
    timer.set(200, [&] { ++second; });
    EXPECT_EQ(timer.getId(), id);
    EXPECT_EQ(added.size(), 1u);
    // Both routes reach the current callback: fire() as the loop would and dispatch() by
    // identifier, so second goes from 0 to 2 and first stays 0.
    fire();
    System::Timer::dispatch(id);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);

    timer.clear();
    EXPECT_EQ(timer.getId(), 0u);
    EXPECT_EQ(removed, added);
    System::Timer::dispatch(id);  // a message already queued for the old identifier
    EXPECT_EQ(second, 2);
}

TEST_F(TimerTest, IdentifiersAreDistinctAndAClearFromTheCallbackIsSafe)
{
    System::Timer a;
    System::Timer b;
    a.set(10, [] {});
    // The timer goes idle while its own callback is still running, so dispatch() has to cope with
    // that.
    b.set(10, [&] { b.clear(); });
    EXPECT_NE(a.getId(), 0u);
    EXPECT_NE(b.getId(), 0u);
    EXPECT_NE(a.getId(), b.getId());
    const auto id = b.getId();
    System::Timer::dispatch(id);
    EXPECT_EQ(b.getId(), 0u);
    System::Timer never;
    never.clear();
    EXPECT_EQ(never.getId(), 0u);
}

TEST(TimerWithoutLoopTest, SetFailsAndLeavesTheTimerIdle)
{
    struct Case {
        const char* name;
        std::function<bool(Sync::WaitHandle, std::function<void()>)> addLoopHandle;
    };
    const Case cases[] = {
        {"no loop hook", nullptr},
        {"the loop is gone", [](Sync::WaitHandle, std::function<void()>) { return false; }},
    };
    for (const Case& c : cases) {
        System::ScopedHooks<System::CoreHooks> hooks(System::coreHooks());
        hooks->addLoopHandle = c.addLoopHandle;
        System::Timer timer;
        try {
            timer.set(10, [] {});
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            // Searching from position 0 with rfind is a prefix test; whatever follows the prefix
            // is left open.
            EXPECT_EQ(std::string(e.what()).rfind("SetTimer() failed.", 0), 0u) << c.name;
        }
        EXPECT_EQ(timer.getId(), 0u) << c.name;
    }
}

}  // namespace
