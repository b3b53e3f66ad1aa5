#include "window/widget/RepeatClickButtonControl.h"

#include <gtest/gtest.h>

#include <sys/timerfd.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"

#include <QEventLoop>
#include <QTimer>

namespace {

using Control::ButtonControl;
using Control::RepeatClickButtonControl;

class RepeatClickButtonControlTest : public WidgetTest::WidgetFixture {
public:
    RepeatClickButtonControlTest()
    {
        button.clickCallback = [this](ButtonControl&) { calls.push_back("click"); };
        button.pressCallback = [this](RepeatClickButtonControl&) { calls.push_back("press"); };
        button.releaseCallback = [this](RepeatClickButtonControl&) { calls.push_back("release"); };
    }

    // The period the button's timer runs at, in milliseconds, as the system keeps it.
    long period()
    {
        itimerspec spec{};
        if (loopHandles.empty() || timerfd_gettime(loopHandles.back(), &spec) != 0) {
            return -1;
        }
        return static_cast<long>(spec.it_interval.tv_sec * 1000 + spec.it_interval.tv_nsec / 1000000);
    }
    // The message loop delivers one expiry of the button's timer.
    void tick() { System::Timer::dispatch(button.repeatTimer.getId()); }

    RepeatClickButtonControl button{list.get(), 10, 10, 20, 20};
    std::vector<std::string> calls;
};

// Held 750 ms with the desktop's defaults (delay 500, interval 100): clicks at 0, 500, 600 and 700.
TEST_F(RepeatClickButtonControlTest, HeldButtonClicksAfterTheDelayThenPerInterval)
{
    EXPECT_FALSE(button.framed);
    move(15, 15);
    press(15, 15);
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "click"}));
    ASSERT_NE(button.repeatTimer.getId(), 0u);
    EXPECT_EQ(period(), 500);
    long elapsed = 0;
    std::vector<long> clickTimes = {0};
    for (int i = 0; i < 3; ++i) {
        elapsed += period();
        tick();
        clickTimes.push_back(elapsed);
        EXPECT_EQ(period(), 100) << "after tick " << i;
    }
    EXPECT_EQ(clickTimes, (std::vector<long>{0, 500, 600, 700}));
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "click", "click", "click", "click"}));
    // 750 ms: the release stops it at once.
    const std::uintptr_t held = button.repeatTimer.getId();
    release(15, 15);
    EXPECT_EQ(button.repeatTimer.getId(), 0u);
    System::Timer::dispatch(held);
    EXPECT_EQ(calls.back(), "release");
    EXPECT_EQ(calls.size(), 6u);
    EXPECT_EQ(proc.releasesSeen, 0);
}

TEST_F(RepeatClickButtonControlTest, ShortClickClicksOnce)
{
    move(15, 15);
    click(15, 15);
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "click", "release"}));
    EXPECT_EQ(button.repeatTimer.getId(), 0u);
}

// A click whose callback ends the press (as a dialog taking the capture does) leaves no
// timer behind that nothing would stop.
TEST_F(RepeatClickButtonControlTest, ClickThatEndsThePressStartsNoRepeat)
{
    button.clickCallback = [this](ButtonControl&) {
        calls.push_back("click");
        window->releaseCapture();
    };
    move(15, 15);
    press(15, 15);
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "click", "release"}));
    EXPECT_EQ(button.repeatTimer.getId(), 0u);

    // The same on the first repeat.
    calls.clear();
    int clicks = 0;
    button.clickCallback = [&](ButtonControl&) {
        calls.push_back("click");
        if (++clicks == 2) {
            window->releaseCapture();
        }
    };
    move(16, 15);
    press(16, 15);
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "click", "click", "release"}));
    EXPECT_EQ(button.repeatTimer.getId(), 0u);
}

TEST_F(RepeatClickButtonControlTest, ButtonDestroyedWhileHeldStopsRepeating)
{
    auto held = std::make_unique<RepeatClickButtonControl>(list.get(), 50, 10, 20, 20);
    int clicks = 0;
    held->clickCallback = [&](ButtonControl&) { ++clicks; };
    move(55, 15);
    press(55, 15);
    const std::uintptr_t id = held->repeatTimer.getId();
    ASSERT_NE(id, 0u);
    held.reset();
    System::Timer::dispatch(id);
    EXPECT_EQ(clicks, 1);
    release(55, 15);
}

TEST_F(RepeatClickButtonControlTest, PlayerBarVariantIsFramed)
{
    Control::IconButtonControl bar(list.get(), 0, 50, 200, 24);
    RepeatClickButtonControl step(&bar, 0, 0, 24, 0);
    EXPECT_TRUE(step.framed);
    EXPECT_EQ(step.fullRect.height, 24);
}

// Held on the real loop: only the order is checked, never the times.
TEST_F(RepeatClickButtonControlTest, RealHoldClicksInOrderAndStopsAtTheRelease)
{
    move(15, 15);
    QEventLoop loop;
    QTimer::singleShot(0, [this] { press(15, 15); });
    QTimer::singleShot(700, [this] {
        release(15, 15);
        calls.push_back("released");
    });
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "press");
    EXPECT_EQ(calls[1], "click");
    // At least one repeat before the release, and nothing after it.
    EXPECT_EQ(calls[2], "click");
    EXPECT_EQ(calls[calls.size() - 2], "release");
    EXPECT_EQ(calls.back(), "released");
}

}  // namespace
