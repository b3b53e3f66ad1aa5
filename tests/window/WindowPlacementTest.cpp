/*
 * Checks where the main window is placed at start and what it remembers while it runs. The first
 * two tests call the placement arithmetic directly with invented screens, so the real desktop does
 * not matter. The others go through WindowServiceStoreTest: each calls start with the lines of a
 * [Window] section, which writes the store and then creates the services, and TearDown destroys
 * them in reverse. In between they change the real Qt window, run pending events where the effect
 * arrives through the queue, and compare the service's fields.
 */
#include "window/WindowService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "QtApplication.h"
#include "core/EventService.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/WindowMouse.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

using Geometry = Platform::Ui::Window::Geometry;
using Platform::Ui::ScreenRect;

// Puts the whole place into one string, so a failed comparison shows all four numbers at once. The
// plus signs are plain separators, which is why x = -1600 and y = 0 read as "900x600+-1600+0".
std::string text(const Geometry& g)
{
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y);
}

// A saved place wholly off the desktop is moved, keeping the size, until it touches it.
TEST(WindowPlacementTest, SavedPlaceIsFittedToTheScreensThatExist)
{
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<ScreenRect> one = {{0, 0, 1920, 1080}};
    // The union of these two runs from -1600 to 1920 and from 0 to 1100, because the left screen
    // ends at 200 + 900.
    const std::vector<ScreenRect> leftOfPrimary = {{-1600, 200, 1600, 900}, {0, 0, 1920, 1080}};
    struct Row {
        const char* name;
        std::vector<ScreenRect> screens;
        Geometry saved;
        const char* expected;
    };
    // Past the right edge the window is put flush with it, 1920 - 900 = 1020, and below the bottom
    // likewise, 1080 - 600 = 480. A window at 1800, 1000 still shows 120 by 80 pixels and keeps
    // its place. With a width of 2500 the right edges are still aligned, 1920 - 2500 = -580,
    // although the left part then lies off the screen.
    const std::vector<Row> rows = {
        {"on the second monitor, both there", two, {2500, 100, 900, 600}, "900x600+2500+100"},
        {"on the second monitor, now removed", one, {2500, 100, 900, 600}, "900x600+1020+100"},
        {"partly on the screen stays", one, {1800, 1000, 900, 600}, "900x600+1800+1000"},
        {"far up and left", one, {-3000, -2000, 900, 600}, "900x600+0+0"},
        {"below the screen", one, {100, 5000, 900, 600}, "900x600+100+480"},
        {"touching only an edge is outside", one, {1920, 0, 900, 600}, "900x600+1020+0"},
        {"left monitor lower than the primary", leftOfPrimary, {-5000, 0, 900, 600}, "900x600+-1600+0"},
        {"bigger than the screen keeps its size", one, {3000, 0, 2500, 600}, "2500x600+-580+0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The place is fitted to the bounding box, not to single screens. In the row with the
        // lower left monitor y stays 0, though that monitor begins at 200, because 0 lies inside
        // the box.
        EXPECT_EQ(text(Window::WindowService::fitToScreen(row.saved, Platform::Ui::virtualScreen(row.screens))),
                  row.expected);
    }
}

// The box reaches from the smallest to the largest edge: x from -1280 to 1920 gives 3200, y from 0
// to 300 + 1024 gives 1324. It can contain spots that no screen shows, such as -1280, 0.
TEST(WindowPlacementTest, VirtualScreenIsTheUnionOfTheScreens)
{
    const ScreenRect u = Platform::Ui::virtualScreen({{0, 0, 1920, 1080}, {-1280, 300, 1280, 1024}});
    EXPECT_EQ(std::vector<int>({u.x, u.y, u.width, u.height}), std::vector<int>({-1280, 0, 3200, 1324}));
    // An empty list must yield a box of zero width instead of failing.
    const ScreenRect none = Platform::Ui::virtualScreen({});
    EXPECT_EQ(none.width, 0);
}

// An input target of the main window that notes what reaches it.
class Target final : public Window::WindowMouse {
public:
    // Keeps a reference to the caller's vector, so that vector has to outlive the target and is
    // declared before it.
    Target(Platform::Ui::Window* window, std::vector<std::string>& calls)
        : WindowMouse(window, &area_, 100), calls_(calls)
    {
    }
    void onLButtonDown(std::int32_t, std::int32_t) override { calls_.push_back("ldown"); }
    bool onKeyDown(std::int32_t key) override
    {
        calls_.push_back("key " + std::to_string(key));
        return true;
    }

private:
    Window::WindowRect area_{0, 0, 200, 200};
    std::vector<std::string>& calls_;
};

class WindowServiceStoreTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, because Qt needs its application object before
    // a widget can be created.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }

    // The store as the editor wrote it, then the services as start-up makes them.
    void start(const std::string& windowSection)
    {
        const auto install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        // The stream is a temporary: the file is flushed and closed at the end of this statement,
        // before the setting service is created. Binary mode keeps the \r\n pairs exactly as
        // written.
        std::ofstream(install / "data" / "quelmo2.ini", std::ios::binary) << "[Window]\r\n" << windowSection;
        settings = std::make_unique<System::Singleton<Setting::SettingService>>();
        cursorHolder = std::make_unique<System::Singleton<Window::MouseCursor>>();
        events = std::make_unique<System::Singleton<Event::EventService>>();
        windows = std::make_unique<System::Singleton<Window::WindowService>>();
    }

    void TearDown() override
    {
        // Reverse of the order in start, so the window service goes while the services created
        // before it still exist. The file name variables are reset last, when no service is left
        // to use them.
        windows.reset();
        events.reset();
        cursorHolder.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }

    // Usable only after start, which creates the instance that the windows holder owns.
    Window::WindowService& service() { return *System::Singleton<Window::WindowService>::getInstance(); }
    QWidget& main() { return *service().getMainWindow()->widget(); }

    std::unique_ptr<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<System::Singleton<Window::MouseCursor>> cursorHolder;
    std::unique_ptr<System::Singleton<Event::EventService>> events;
    std::unique_ptr<System::Singleton<Window::WindowService>> windows;
};

// The main window opens where it was; moving and sizing it is remembered, and a
// maximised window keeps the normal place.
TEST_F(WindowServiceStoreTest, MainWindowOpensAtItsSavedPlaceAndRemembersChanges)
{
    start("x=100\r\ny=80\r\nw=400\r\nh=300\r\n");
    // The four stored values all differ, so a mixed-up key or axis would show here.
    EXPECT_EQ(text(service().getMainWindow()->geometry()), "400x300+100+80");
    // The stored place is the client area's, as the window is placed from it.
    main().setGeometry(120, 90, 420, 310);
    // No events are processed in between: the service has to hold the new place by the time
    // setGeometry returns.
    EXPECT_EQ(std::vector<int>({service().windowX, service().windowY, service().windowWidth,
                                service().windowHeight, service().windowZoom}),
              std::vector<int>({120, 90, 420, 310, 0}));
    service().getMainWindow()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(service().windowZoom, 1);
    // Maximising changes the window's size too, but that size must not replace the normal place,
    // or there would be nothing to go back to.
    EXPECT_EQ(std::vector<int>({service().windowX, service().windowY, service().windowWidth,
                                service().windowHeight}),
              std::vector<int>({120, 90, 420, 310}));
}

TEST_F(WindowServiceStoreTest, ZoomOneOpensMaximised)
{
    // The section has the form the previous test ends with: a normal place together with a zoom of
    // 1.
    start("x=10\r\ny=10\r\nw=300\r\nh=200\r\nzoom=1\r\n");
    EXPECT_TRUE(service().getMainWindow()->isMaximized());
}

// The layout area is a separator wider than the client area and ends at the footer.
TEST_F(WindowServiceStoreTest, LayoutSizeFollowsTheClientSize)
{
    start("x=0\r\ny=0\r\nw=300\r\nh=200\r\n");
    QApplication::processEvents();
    // The height is asked of the window and not assumed to be the stored 200, whereas the width is
    // expected to be exactly the stored 300.
    const int clientHeight = service().getMainWindow()->clientHeight();
    EXPECT_EQ(service().layoutWidth, 300 + Setting::Metric::windowSeparatorSize - 2);
    EXPECT_EQ(service().layoutHeight,
              clientHeight + Setting::Metric::windowSeparatorSize - Setting::Metric::footerHeight);
    main().resize(400, 260);
    QApplication::processEvents();
    EXPECT_EQ(service().layoutWidth, 400 + Setting::Metric::windowSeparatorSize - 2);
}

// While a file is written, input reaches nothing unless the filter takes it, and
// the top menus are greyed; afterwards everything works again.
TEST_F(WindowServiceStoreTest, InputLockDropsUserInputButWhatTheFilterTakes)
{
    start("x=0\r\ny=0\r\nw=300\r\nh=200\r\n");
    std::vector<std::string> calls;
    // Destroyed at the end of the test body, before TearDown resets the window service and the
    // cursor it works with.
    Target target(service().getMainWindow(), calls);
    int commandRuns = 0;
    service().commands[40001] = [&] { ++commandRuns; };
    std::vector<std::string> filtered;
    // One round of a click inside the target's area, a key and a menu command. It runs unchanged
    // under the lock and after it, so a difference in the results comes from the lock alone.
    auto everything = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), main().mapToGlobal(QPointF(50, 50)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), main().mapToGlobal(QPointF(50, 50)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&main(), &release);
        // The key goes to whoever holds the focus, so the target takes it first. Giving it up
        // afterwards lets the second round start from the same state.
        System::Singleton<Window::MouseCursor>::getInstance()->takeFocus(&target);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
        QApplication::sendEvent(&main(), &key);
        System::Singleton<Window::MouseCursor>::getInstance()->killFocus(nullptr);
        Platform::Ui::Message command;
        command.type = Platform::Ui::MessageType::Command;
        command.key = 40001;
        service().getMainWindow()->sendMessage(command);
    };
    // Returning true claims the message. Only key presses are claimed here, so the click and the
    // command take the other path and must vanish, while K is noted with its code, 75.
    service().setInputEnabled(false, [&](Platform::Ui::Window&, const Platform::Ui::Message& m) {
        if (m.type == Platform::Ui::MessageType::KeyDown) {
            filtered.push_back("key " + std::to_string(m.key));
            return true;
        }
        return false;
    });
    for (int position = 0; position < 5; ++position) {
        EXPECT_FALSE(service().getMainWindow()->isMenuEnabled(position));
    }
    everything();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(commandRuns, 0);
    EXPECT_EQ(filtered, std::vector<std::string>{"key 75"});

    service().setInputEnabled(true);
    for (int position = 0; position < 5; ++position) {
        EXPECT_TRUE(service().getMainWindow()->isMenuEnabled(position));
    }
    everything();
    // The order matters as well: the click comes before the key, as the round sends them.
    EXPECT_EQ(calls, (std::vector<std::string>{"ldown", "key 75"}));
    EXPECT_EQ(commandRuns, 1);
    // The lock only changes the state of the entries; the menu bar still has the five that the
    // loops address as positions 0 to 4.
    EXPECT_EQ(service().getMainWindow()->menuCount(), 5);
}

}  // namespace
