/*
 * Checks the tray icon that announces a finished file output: a second notification replaces the
 * first balloon, and the icon goes when its timer fires or the exit listeners run. The fixture
 * swaps the loop hooks for lambdas that keep each timer callback in a map keyed by descriptor. The
 * tests then read the remaining time from the descriptor itself and compare the recorded tray
 * calls.
 */
#include "window/WindowService.h"

#include <gtest/gtest.h>
#include <sys/timerfd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "platform/shell/TrayIcon.h"

namespace {

// The message loop as the icon's timer sees it: the test fires the timer itself.
class NotifyIconTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        // Nothing polls the descriptor here, so an expiry has no effect until fire() runs the
        // stored callback.
        hooks->addLoopHandle = [this](Sync::WaitHandle handle, std::function<void()> callback) {
            timers[handle.fd] = std::move(callback);
            return true;
        };
        hooks->removeLoopHandle = [this](Sync::WaitHandle handle) { timers.erase(handle.fd); };
        Platform::Shell::resetTrayCalls();
    }
    // Runs before the members are destroyed, so removing a leftover icon can still reach the
    // lambdas that use timers.
    void TearDown() override { Window::WindowService::removeNotifyIcon(); }

    // The one timer's remaining milliseconds; 0 when none is armed.
    long armedFor() const
    {
        if (timers.empty()) {
            return 0;
        }
        // With two timers left registered, -1 fails both the greater-than-4000 and the equal-to-0
        // checks.
        if (timers.size() != 1) {
            return -1;
        }
        itimerspec spec{};
        timerfd_gettime(timers.begin()->first, &spec);
        // A remaining time of 4 s and 980000000 ns gives 4000 + 980 = 4980.
        return spec.it_value.tv_sec * 1000 + spec.it_value.tv_nsec / 1000000;
    }
    void fire() { timers.begin()->second(); }

    static std::vector<std::string> actions()
    {
        std::vector<std::string> list;
        for (const auto& call : Platform::Shell::getTrayCalls()) {
            list.push_back(call.action);
        }
        return list;
    }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    std::map<int, std::function<void()>> timers;
};

TEST_F(NotifyIconTest, SecondOutputReplacesTheBalloonAndTheTimerRemovesIt)
{
    Window::WindowService::notifyFileOutputComplete();
    ASSERT_TRUE(Platform::Shell::isTrayIconShown());
    const auto calls = Platform::Shell::getTrayCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, L"Quelmo Vantor2");
    EXPECT_EQ(calls[0].text, L"ファイル出力が完了しました");
    EXPECT_EQ(calls[0].milliseconds, 5000);
    // The countdown from 5000 has already begun, so the check leaves a second of slack.
    EXPECT_GT(armedFor(), 4000);

    // Within five seconds a second output ends: still one icon, the second balloon.
    Window::WindowService::notifyFileOutputComplete();
    EXPECT_EQ(actions(), (std::vector<std::string>{"show", "hide", "show"}));
    EXPECT_TRUE(Platform::Shell::isTrayIconShown());
    // Also shows that the first timer was unregistered, since two entries would give -1.
    EXPECT_GT(armedFor(), 4000);

    fire();
    EXPECT_FALSE(Platform::Shell::isTrayIconShown());
    EXPECT_EQ(armedFor(), 0);
    EXPECT_EQ(actions(), (std::vector<std::string>{"show", "hide", "show", "hide"}));
    // A removal without an icon does nothing.
    Window::WindowService::removeNotifyIcon();
    EXPECT_EQ(actions().size(), 4u);
}

TEST_F(NotifyIconTest, ExitRemovesTheIcon)
{
    System::Singleton<Event::EventService> events;
    Window::WindowService::notifyFileOutputComplete();
    ASSERT_TRUE(Platform::Shell::isTrayIconShown());
    System::Singleton<Event::EventService>::getInstance()->exitListeners.call();
    EXPECT_FALSE(Platform::Shell::isTrayIconShown());
    EXPECT_EQ(armedFor(), 0);
}

}  // namespace
