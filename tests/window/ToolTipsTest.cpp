#include "window/ToolTips.h"

#include <gtest/gtest.h>

#include <sys/timerfd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "QtApplication.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/WindowControl.h"
#include "window/WindowService.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

using Window::ToolTips;

// The message loop as the tip's timer sees it: the test fires the timers itself
// and reads the period each was armed with.
class ToolTipsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    void SetUp() override
    {
        hooks->addLoopHandle = [this](Sync::WaitHandle handle, std::function<void()> callback) {
            timers[handle.fd] = std::move(callback);
            return true;
        };
        hooks->removeLoopHandle = [this](Sync::WaitHandle handle) { timers.erase(handle.fd); };
    }
    void TearDown() override { ToolTips::reset(); }

    // Milliseconds of the one armed timer; 0 when none runs.
    long armedPeriod() const
    {
        if (timers.size() != 1) {
            return 0;
        }
        itimerspec spec{};
        if (timerfd_gettime(timers.begin()->first, &spec) != 0) {
            return -1;
        }
        return spec.it_interval.tv_sec * 1000 + spec.it_interval.tv_nsec / 1000000;
    }
    // The period elapses: what the loop does when the timer's handle signals.
    void elapse()
    {
        ASSERT_EQ(timers.size(), 1u);
        const auto callback = timers.begin()->second;
        callback();
    }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
    std::map<int, std::function<void()>> timers;
};

// Each duration mode: timed tips go when their time is up, a tip without a
// duration stops a running timer and stays, a tip until the next move runs no
// timer and goes only on a move.
TEST_F(ToolTipsTest, DurationsDecideWhatHidesTheTip)
{
    ToolTips::show({100, 100}, L"3 秒", 3000);
    EXPECT_TRUE(ToolTips::isShown());
    EXPECT_EQ(armedPeriod(), 3000);
    elapse();
    EXPECT_FALSE(ToolTips::isShown());
    EXPECT_FALSE(ToolTips::getWindow()->isVisible());
    EXPECT_TRUE(timers.empty()) << "hiding stops the timer";

    ToolTips::show({100, 100}, L"3 秒", 3000);
    ToolTips::show({100, 100}, L"ずっと", 0);
    EXPECT_TRUE(timers.empty()) << "the timer was stopped";
    ToolTips::hideOnMove();
    EXPECT_TRUE(ToolTips::isShown());
    EXPECT_EQ(ToolTips::getDuration(), 0);

    ToolTips::show({100, 100}, L"動くまで", -1);
    EXPECT_TRUE(timers.empty());
    EXPECT_TRUE(ToolTips::isShown());
    ToolTips::hideOnMove();
    EXPECT_FALSE(ToolTips::isShown());
    EXPECT_EQ(ToolTips::getDuration(), 0);

    // Left open: a tip until the next move leaves an earlier timer running, which still hides it.
    ToolTips::show({100, 100}, L"3 秒", 3000);
    ToolTips::show({100, 100}, L"動くまで", -1);
    EXPECT_EQ(armedPeriod(), 3000);
    elapse();
    EXPECT_FALSE(ToolTips::isShown());
}

// A refused entry is explained one pixel below its box for three seconds,
// after its translated caption.
TEST_F(ToolTipsTest, BelowWindowStaysThreeSecondsUnderTheBox)
{
    ToolTips::showBelowWindow({50, 40, 120, 22}, L"入力エラー", L"数値を入力してください");
    EXPECT_EQ(ToolTips::getText(), L"入力エラー 数値を入力してください");
    EXPECT_EQ(armedPeriod(), ToolTips::kBelowWindowDuration);
    const Platform::Ui::ScreenRect tip = ToolTips::getWindow()->rect();
    EXPECT_EQ(tip.x, 50);
    EXPECT_EQ(tip.y, 40 + 22 + 1);
}

// Texts: cut after 1023 characters, formatted ones too; the tip takes the text's size.
TEST_F(ToolTipsTest, TextsAreCutAndFormatted)
{
    ToolTips::show({0, 0}, std::wstring(2000, L'x'), 0);
    EXPECT_EQ(ToolTips::getText(), std::wstring(1023, L'x'));
    EXPECT_EQ(ToolTips::getWindow()->text(), std::wstring(1023, L'x'));

    ToolTips::showFormatAtCursorUntilMove(L"X %d Y %ls", 12, L"値");
    EXPECT_EQ(ToolTips::getText(), L"X 12 Y 値");
    EXPECT_EQ(ToolTips::getDuration(), -1);
    const std::wstring wide(3000, L'y');
    ToolTips::showFormatAtCursor(L"%ls", wide.c_str());
    EXPECT_EQ(ToolTips::getText().size(), ToolTips::kMaxText);
    EXPECT_EQ(ToolTips::getDuration(), 0);
}

// Placed below the cursor by the cursor's height; at the right edge of the
// desktop the tip moves left until its right edge touches it, nothing more.
TEST_F(ToolTipsTest, PlacementBelowTheCursorAndAtTheRightEdge)
{
    ToolTips::showAtCursor(L"情報", 0);
    const Platform::Ui::ScreenPoint cursor = Platform::Ui::cursorPosition();
    EXPECT_EQ(ToolTips::getWindow()->rect().x, cursor.x);
    EXPECT_EQ(ToolTips::getWindow()->rect().y, cursor.y + Platform::Ui::cursorHeight());

    const Platform::Ui::ScreenRect desktop = Platform::Ui::virtualScreen(Platform::Ui::screenRects());
    ASSERT_GT(desktop.width, 0);
    const int right = desktop.x + desktop.width;
    ToolTips::show({right - 5, 30}, L"右端に近い長めのツールチップ", 0);
    Platform::Ui::ScreenRect tip = ToolTips::getWindow()->rect();
    EXPECT_EQ(tip.x + tip.width, right);
    EXPECT_EQ(tip.y, 30) << "only the right edge is corrected";

    ToolTips::show({desktop.x + 10, 30}, L"右端に近い長めのツールチップ", 0);
    tip = ToolTips::getWindow()->rect();
    EXPECT_EQ(tip.x, desktop.x + 10) << "a tip that fits stays where it was put";
}

// A control's tip stands two pixels right of it, at its top, on the screen;
// it stays until something hides it.
TEST_F(ToolTipsTest, ControlTipStandsBesideTheControl)
{
    struct Button final : Window::WindowControl {
        using WindowControl::WindowControl;
        void procPaint() override {}
    };
    System::Singleton<Window::MouseCursor> cursorHolder;
    Platform::Ui::Window hostWindow;
    hostWindow.setGeometry({30, 40, 200, 100});
    hostWindow.show();
    Media::RenderTargetWindow host;
    host.createRenderTarget(&hostWindow);
    Window::WindowRect area{0, 0, 200, 100};
    Window::WindowControlList list(&host, &area, &area, 200);
    Button zoom(&list, 10, 20, 30, 16);
    zoom.showToolTip(L"100%");
    int x = 10 + 30 + 2;
    int y = 20;
    hostWindow.clientToScreen(x, y);
    const Platform::Ui::ScreenRect tip = ToolTips::getWindow()->rect();
    EXPECT_EQ(tip.x, x);
    EXPECT_EQ(tip.y, y);
    EXPECT_EQ(ToolTips::getDuration(), 0);
    EXPECT_TRUE(timers.empty());
}

// At exit the tip is hidden and its window goes; a later showing makes a new one.
TEST_F(ToolTipsTest, ExitRemovesTheWindow)
{
    System::Singleton<Event::EventService> events;
    ToolTips::show({10, 10}, L"終了前", 3000);
    ASSERT_NE(ToolTips::getWindow(), nullptr);
    System::Singleton<Event::EventService>::getInstance()->exitListeners.call();
    EXPECT_FALSE(ToolTips::isShown());
    EXPECT_EQ(ToolTips::getWindow(), nullptr);
    EXPECT_TRUE(timers.empty());
    ToolTips::show({10, 10}, L"終了後", 0);
    ASSERT_NE(ToolTips::getWindow(), nullptr);
    EXPECT_TRUE(ToolTips::getWindow()->isVisible());
}

// The dispatcher hides a tip until the next move on a move of a pixel or a
// press, not on a move to the same place; other tips stay.
TEST_F(ToolTipsTest, MovesAndPressesOverTheWindowHideTheUntilMoveTip)
{
    struct Plain final : Platform::Ui::WindowHook {
        bool windowProc(Platform::Ui::Window& window, const Platform::Ui::Message& message) override
        {
            return window.defaultProc(message);
        }
    } procedure;
    System::Singleton<Window::MouseCursor> cursorHolder;
    Platform::Ui::setClassProcedure(&Window::WindowService::classProc);
    Platform::Ui::Window window;
    window.setHook(&procedure);
    window.resize(200, 200);
    window.show();
    QWidget* widget = window.widget();
    const auto send = [&](QEvent::Type type, int x, int y) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), button,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    struct Row {
        const char* name;
        std::int32_t duration;
        QEvent::Type type;
        int x;
        bool stays;
    };
    const Row rows[] = {
        {"move to the same place", -1, QEvent::MouseMove, 10, true},
        {"move by one pixel", -1, QEvent::MouseMove, 11, false},
        {"press in place", -1, QEvent::MouseButtonPress, 10, false},
        {"no duration, moved", 0, QEvent::MouseMove, 40, true},
        {"no duration, pressed", 0, QEvent::MouseButtonPress, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        send(QEvent::MouseMove, 10, 10);
        ToolTips::show({0, 0}, L"値", row.duration);
        send(row.type, row.x, 10);
        EXPECT_EQ(ToolTips::isShown(), row.stays);
        if (row.type == QEvent::MouseButtonPress) {
            send(QEvent::MouseButtonRelease, row.x, 10);
        }
        ToolTips::hide();
    }
    Platform::Ui::setClassProcedure(nullptr);
}

}  // namespace
