/*
 * Tests the title strip of a panel, docked in the main window or floating in a window of its own.
 * Each test has the fixture build a panel with makePanel, adds a strip to it, then sends pointer
 * input or calls the strip and checks geometry, colours, menus or the panel's state. The clicks
 * counter links them: the strip's action increments it, so a test can tell a click on the strip
 * from one taken by a button or turned into a drag. The last test needs a real X11 display and is
 * skipped without its environment variable.
 */
#include "window/widget/WindowTitleControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CaptionDrag.h"
#include "PanelWidgetFixture.h"
#include "window/PopupMenu.h"
#include "window/widget/WidgetIcon.h"

#include <QCursor>
#include <QEventLoop>

namespace window_title_control_test {

namespace {

using Component::WindowTitleControl;
using WidgetTest::Expected;
using WidgetTest::mismatches;
namespace Rgb = WidgetTest::Rgb;

// Turns a rectangle into text, so a failed comparison prints all four numbers.
std::string show(const Window::WindowRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

class WindowTitleControlTest : public PanelWidgetTest::PanelWidgetFixture {
public:
    // Measures from the panel's corner, so the expected values do not depend on where the fixture
    // puts the panel.
    std::string at(const Window::WindowRect& r)
    {
        return show({r.x - panel->rectangle.x, r.y - panel->rectangle.y, r.width, r.height});
    }
    // Needs a panel, so makePanel comes first in each test. The strip is 24 high and its action
    // only counts.
    WindowTitleControl& strip(bool keepWhenFloating = false)
    {
        WindowTitleControl& made = add<WindowTitleControl>(24, L"色設定", icon.get(), keepWhenFloating);
        made.clickAction = [this](WindowTitleControl&) { ++clicks; };
        return made;
    }
    // The title of the host window as the toolkit has it, to compare with the text in the strip.
    std::wstring caption() { return hostWindow().widget()->windowTitle().toStdWString(); }

    // Controls are given the plain pointer and keep it, as the slot test confirms by comparing
    // addresses; the fixture stays the owner. The one solid colour makes the icon easy to find in
    // a painted image.
    std::unique_ptr<Platform::Draw::Bitmap> icon = WidgetTest::solidBitmap(0xc00000);
    int clicks = 0;
};

TEST_F(WindowTitleControlTest, StripAndButtonSlots)
{
    makePanel(false);
    WindowTitleControl& title = strip();
    const int w = panel->rectangle.width;
    // The icon takes 20 pixels with 2 around it, and the title starts at 26 and fills the rest, w
    // - 26. A button in the row takes a slot of 24, its own 20 and a gap of 4 to the right.
    EXPECT_EQ(at(title.fullRect), show({0, 0, w, 24}));
    EXPECT_EQ(at(title.iconButton.fullRect), show({2, 2, 20, 20}));
    EXPECT_EQ(at(title.titleText.fullRect), show({26, 0, w - 26, 24}));
    title.addBitmapButton(icon.get());
    EXPECT_EQ(at(title.buttonRow.fullRect), show({w - 24, 2, 24, 20}));
    title.addIconButton(&Control::getCloseIcon());
    // Two buttons: the row spans the right 48 pixels, the first added at its left.
    EXPECT_EQ(at(title.buttonRow.fullRect), show({w - 48, 2, 48, 20}));
    EXPECT_EQ(at(title.bitmapButtons[0]->fullRect), show({w - 48, 2, 20, 20}));
    EXPECT_EQ(at(title.iconButtons[0]->fullRect), show({w - 24, 2, 20, 20}));
    EXPECT_EQ(title.bitmapButtons[0]->bitmap, icon.get());
    EXPECT_EQ(title.iconButtons[0]->iconBrush, &panel->getHostTarget()->brushes.text);
    // The children follow the panel.
    panel->rectangle.width = w - 50;
    // The new width takes effect when procMove lays out the children again. The last button moves
    // with the right edge: w - 50 - 24 = w - 74.
    panel->procMove();
    EXPECT_EQ(at(title.iconButtons[0]->fullRect), show({w - 74, 2, 20, 20}));
    EXPECT_EQ(title.children.controls.size(), 5u);
}

TEST_F(WindowTitleControlTest, ClickOnADockedStripRunsTheAction)
{
    makePanel(false);
    WindowTitleControl& title = strip();
    // The point lies in the title part, right of the icon that ends at 22 and inside the height of
    // 24.
    click(panel->rectangle.x + 100, panel->rectangle.y + 10);
    EXPECT_EQ(clicks, 1);
    // The picked colour goes to the owner, a cancelled pick as null.
    std::vector<bool> picks;
    title.pickColorAction = [&](const Window::PickedColor* colour) { picks.push_back(colour != nullptr); };
    const Window::PickedColor red{255, 0, 0};
    title.onPickColor(&red);
    title.onPickColor(nullptr);
    EXPECT_EQ(picks, (std::vector<bool>{true, false}));
}

TEST_F(WindowTitleControlTest, HoverLightsTheStripOnlyWithAnAction)
{
    makePanel(false);
    WindowTitleControl& title = strip();
    title.addIconButton(&Control::getCloseIcon());
    const int x0 = panel->rectangle.x;
    const int y0 = panel->rectangle.y;
    const int w = panel->rectangle.width;
    struct Case {
        const char* name;
        bool action;
        bool hovered;
        std::uint32_t expected;
    };
    // The case without an action has to stay last, because the loop clears clickAction and does
    // not set it again.
    const std::vector<Case> cases = {
        {"at rest", true, false, Rgb::grouping},
        {"hovered with an action", true, true, Rgb::groupingSelect},
        {"hovered without an action", false, true, Rgb::grouping},
    };
    for (const Case& c : cases) {
        if (!c.action) {
            title.clickAction = nullptr;
        }
        // y = 10 is inside the strip, y = 100 well below it.
        move(x0 + 120, y0 + (c.hovered ? 10 : 100));
        EXPECT_EQ(title.hovered, c.hovered ? 1 : 0) << c.name;
        const auto shown = paintAndGrab();
        Expected expected(shown->getWidth(), shown->getHeight(), Rgb::background);
        // The strip and the bodies of the icon and the row's buttons share its colour.
        expected.rect(x0, y0, x0 + w, y0 + 24, c.expected);
        expected.rect(x0 + 2, y0 + 2, x0 + 22, y0 + 22, 0xc00000);
        // Two patches are compared. The left one stops at 26, where the title text begins, and
        // reaches 6 pixels below the strip, so a strip painted too high would show. The right one
        // covers just the first 6 pixels of the close button's slot.
        EXPECT_EQ(mismatches(*shown, expected, x0, y0, x0 + 26, y0 + 30), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(mismatches(*shown, expected, x0 + w - 24, y0, x0 + w - 18, y0 + 30), std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(WindowTitleControlTest, TitleGreyedByDefaultAndNormalWhenSet)
{
    makePanel(true);
    ASSERT_TRUE(panel->isFloating());
    WindowTitleControl& title = strip(true);
    Media::RenderTargetWindow& host = *panel->getHostTarget();
    EXPECT_EQ(title.titleText.text, L"色設定");
    // Brushes are compared by address: the control has to use the host's own brush, not one of
    // equal colour.
    EXPECT_EQ(title.titleText.textBrush, &host.brushes.textDisable);
    EXPECT_EQ(caption(), L"色設定");
    title.setTitle(L"レイヤー 3");
    EXPECT_EQ(title.titleText.text, L"レイヤー 3");
    EXPECT_EQ(title.titleText.textBrush, &host.brushes.text);
    EXPECT_EQ(caption(), L"レイヤー 3");
    // Drops the title that was set and goes back to the one given at construction, in the strip
    // and in the window caption alike.
    title.updateTitle();
    EXPECT_EQ(title.titleText.text, L"色設定");
    EXPECT_EQ(title.titleText.textBrush, &host.brushes.textDisable);
    EXPECT_EQ(caption(), L"色設定");
}

TEST_F(WindowTitleControlTest, FloatingStripIsHiddenUnlessKept)
{
    struct Case {
        bool keep;
        std::uint8_t visible;
    };
    // Hidden means both that visible is 0 and that the rectangle has no width, for the strip and
    // for its two fixed children. Resetting the panel destroys that strip before the next round
    // builds another.
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        makePanel(true);
        WindowTitleControl& title = strip(c.keep);
        for (Window::WindowControl* control :
             std::vector<Window::WindowControl*>{&title, &title.iconButton, &title.titleText}) {
            EXPECT_EQ(control->visible, c.visible) << c.keep;
            EXPECT_EQ(control->fullRect.width > 0, c.visible != 0) << c.keep;
        }
        panel.reset();
    }
}

TEST_F(WindowTitleControlTest, DockedIconOpensThePanelMenuAtThePointer)
{
    makePanel(false, 2);
    WindowTitleControl& title = strip();
    // A copy of the icon button's rectangle, taken before the click; in this test the name hides
    // the fixture's bitmap.
    const Window::WindowRect icon = title.iconButton.fullRect;
    // The menu of a docked panel opens at the pointer the toolkit reports, not at the coordinates
    // of the click, so the pointer is placed somewhere recognisable.
    QCursor::setPos(QPoint(300, 200));
    const auto popup = readPopup([&] { click(icon.x + 5, icon.y + 5); });
    ASSERT_TRUE(popup.opened);
    EXPECT_EQ(popup.captions,
              (std::vector<std::wstring>{L"ウィンドウを分離", L"ウィンドウのグループ化"}));
    EXPECT_EQ(popup.position, QPoint(300, 200));
    // The icon keeps the click to itself; the strip's own action must not run as well.
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowTitleControlTest, FloatingIconOpensTheWindowMenuUnderTheStripAndPostsTheCommand)
{
    makePanel(true);
    WindowTitleControl& title = strip(true);
    // The expected corner is the lower left of the strip. clientToScreen changes both variables in
    // place, from the window's coordinates to the screen's.
    int x = title.fullRect.x;
    int y = title.fullRect.y + title.fullRect.height;
    hostWindow().clientToScreen(x, y);
    const Window::WindowRect icon = title.iconButton.fullRect;
    const auto popup = readPopup([&] { click(icon.x + 5, icon.y + 5); }, L"ウィンドウを統合");
    ASSERT_TRUE(popup.opened);
    EXPECT_EQ(popup.captions.front(), L"ウィンドウを統合");
    EXPECT_EQ(popup.position, QPoint(x, y));
    // Posted, not run from inside the click.
    EXPECT_EQ(panel->floating, 1);
    runPosted();
    EXPECT_EQ(panel->floating, 0);
    EXPECT_EQ(panel->rebuilds, 1);
}

TEST_F(WindowTitleControlTest, CloseButtonHidesThePanel)
{
    makePanel(false);
    WindowTitleControl& title = strip();
    title.addCloseButton(*panel);
    const Window::WindowRect close = title.iconButtons[0]->fullRect;
    // The middle of the 20 by 20 button. The click hides the panel and does not count as one on
    // the strip.
    click(close.x + 10, close.y + 10);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(clicks, 0);
}

// The caption drag of the floating window, with the pointer the toolkit reports; the loop
// ends with the release.
TEST_F(WindowTitleControlTest, DraggingAFloatingStripMovesTheWindowInsteadOfClicking)
{
    makePanel(true);
    strip(true);
    Platform::Ui::Window& window = hostWindow();
    QWidget* widget = window.widget();
    struct Case {
        const char* name;
        QPoint step;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"moved", QPoint(40, 30), 0},
        {"not moved", QPoint(0, 0), 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        // Taken anew for each case, as the window stays where the previous drag left it.
        const Platform::Ui::Window::Geometry before = window.geometry();
        // Queued before the press, because the press does not return until the drag loop has
        // ended; movement and release have to be waiting by then.
        WidgetTest::queueCaptionDrag(*widget, c.step);
        move(100, 10);
        mouse(QEvent::MouseButtonPress, 100, 10);
        const Platform::Ui::Window::Geometry after = window.geometry();
        EXPECT_EQ(after.x - before.x, c.step.x()) << c.name;
        EXPECT_EQ(after.y - before.y, c.step.y()) << c.name;
        // A press that ends without movement counts as a click, while one that moved the window
        // does not.
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

// On a display of its own: xdotool drags the strip of a floating panel, then clicks it.
TEST_F(WindowTitleControlTest, StripDragOnTheDisplay)
{
    if (std::getenv("QV_TITLE_DRAG_X11") == nullptr) {
        GTEST_SKIP() << "needs the X11 run";
    }
    makePanel(true);
    strip(true);
    Platform::Ui::Window& window = hostWindow();
    window.activate();
    // Gives the window up to 20 x 20 ms to appear and become active before its position is read.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    int x = 100;
    int y = 10;
    window.clientToScreen(x, y);
    // The tool runs beside the loop, which takes its input.
    const auto drive = [](const std::string& steps) {
        // The result is ignored, since a tool that did not run shows up as a window that did not
        // move. The thread uses the string by reference, which holds because it is joined before
        // the lambda returns.
        std::thread tool([&] { (void)std::system(("xdotool " + steps).c_str()); });
        QEventLoop loop;
        // The loop runs for a fixed 1500 ms. The pauses in the longer script add up to 0.7 s, so
        // its input arrives while the loop is still handling events.
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        tool.join();
    };
    const Platform::Ui::Window::Geometry before = window.geometry();
    const std::string from = std::to_string(x) + " " + std::to_string(y);
    const std::string to = std::to_string(x + 60) + " " + std::to_string(y + 40);
    // Moves in two steps, by 30, 20 and then to 60, 40, with the button held.
    drive("mousemove --sync " + from + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " +
          std::to_string(x + 30) + " " + std::to_string(y + 20) + " sleep 0.1 mousemove " + to +
          " sleep 0.2 mouseup 1");
    const Platform::Ui::Window::Geometry moved = window.geometry();
    EXPECT_EQ(moved.x - before.x, 60);
    EXPECT_EQ(moved.y - before.y, 40);
    EXPECT_EQ(clicks, 0);

    // A press and release without moving: the action runs and the window stays.
    drive("sleep 0.3 click 1");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window.geometry().x, moved.x);
    EXPECT_EQ(window.geometry().y, moved.y);
}

}  // namespace

}  // namespace window_title_control_test
