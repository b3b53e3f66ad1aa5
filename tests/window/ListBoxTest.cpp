/*
 * Checks the drop-down list in Window::ListBox at two levels: its size and placement arithmetic on
 * tables of numbers, and an open list driven by Qt events sent to its widget. The fixture pins the
 * screens and the main window height, so the expected pixels do not depend on the desktop that
 * runs the tests. Entries are given callbacks that push their index into a shared vector, and the
 * tests compare that vector to see what ran and in which order. The list is reached through static
 * calls, so the fixture resets it after each test.
 */
#include "window/ListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "platform/ui/ListPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

TEST(ListBoxHeight, AQuarterOfTheMainWindowButAtLeast256)
{
    struct Case {
        std::int32_t count, itemHeight, mainHeight, height;
    };
    // The 4 is added after the limit, so it remains even with no rows. At a main height of 600 a
    // quarter is 150, so the floor of 256 applies. At 2000, 100 rows need 1600 pixels and are cut
    // to 500, giving 504.
    const std::vector<Case> cases = {
        {20, 16, 600, 260},   // min(320, 256) + 4
        {3, 16, 600, 52},
        {20, 16, 2000, 324},  // a quarter is 500: all rows fit
        {100, 16, 2000, 504},
        {0, 16, 600, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Window::ListBox::listHeight(c.count, c.itemHeight, c.mainHeight), c.height)
            << c.count << " rows beside " << c.mainHeight;
    }
}

TEST(ListBoxPlacement, OpensAboveNearTheBottomOfTheDesktop)
{
    // Two screens side by side; the right one is taller, so the desktop ends at 1200.
    const Platform::Ui::ScreenRect desktop =
        Platform::Ui::virtualScreen({{0, 0, 1000, 800}, {1000, 0, 1000, 1200}});
    struct Case {
        std::int32_t x, y, anchor, top;
    };
    // The list is 260 high. At y = 920 the sum 920 + 20 + 260 is 1200, which still fits. At 921 it
    // is 1201, so the list's bottom edge goes to the point itself, 921 - 260 = 661, and the anchor
    // height plays no part.
    const std::vector<Case> cases = {
        {100, 500, 20, 520},    // below the anchor, even past the left screen's bottom
        {1100, 920, 20, 940},   // ends exactly at the bottom
        {1100, 921, 20, 661},   // one more: above the point
        {1100, 1150, 20, 890},
    };
    for (const Case& c : cases) {
        const Platform::Ui::ScreenRect r = Window::ListBox::placement(c.x, c.y, 150, 260, c.anchor, desktop);
        EXPECT_EQ(r.y, c.top) << c.y;
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.width, 150);
        EXPECT_EQ(r.height, 260);
    }
}

class ListBoxTest : public ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        Window::ListBox::setScreensForTest(std::vector<Platform::Ui::ScreenRect>{{0, 0, 1000, 800}});
        Window::ListBox::setMainHeightForTest(600);
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so the list is reset while the fixture still exists,
        // and before the base class takes down what it set up.
        Window::ListBox::reset();
        ServiceWidgetFixture::TearDown();
    }
    // Opens count entries, each noting its index when run, with current the marked one.
    void open(int count, int current, std::int32_t y = 100)
    {
        EXPECT_EQ(Window::ListBox::initialize(this), this);
        for (int i = 0; i < count; ++i) {
            // A current of -1 matches no index, so no entry is marked.
            Window::ListBox::addItem(L"entry " + std::to_wstring(i), [this, i] { ran.push_back(i); }, i == current);
        }
        // The anchor height is 20, so a list that fits below opens at y + 20.
        Window::ListBox::show(nullptr, 100, y, 150, 20, this);
    }
    QListWidget& widget() { return *Window::ListBox::getWindow()->listWidget(); }
    // A left press on a row, as the desktop sends it.
    void pressRow(int row, Qt::KeyboardModifiers held)
    {
        // Mouse events of a Qt item view arrive at its viewport, and visualItemRect gives viewport
        // coordinates, so the centre needs no conversion. The row must exist, as its item is used
        // unchecked.
        QWidget* viewport = widget().viewport();
        const QPointF at = widget().visualItemRect(widget().item(row)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          held);
        QApplication::sendEvent(viewport, &press);
        // A plain press closes the list and empties it, so the release is sent only while the list
        // is still shown.
        if (Window::ListBox::isShown()) {
            QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, held);
            QApplication::sendEvent(viewport, &release);
        }
    }
    // Opening again does not clear this, so later expectations in a test still include the earlier
    // runs.
    std::vector<int> ran;
};

TEST_F(ListBoxTest, PlacedOnTheScreensWithTheCurrentEntrySelected)
{
    open(20, 5);
    Platform::Ui::ListPopup& popup = *Window::ListBox::getWindow();
    ASSERT_TRUE(Window::ListBox::isShown());
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(Window::ListBox::getOwner(), this);
    EXPECT_EQ(popup.currentRow(), 5);
    // Uses the row height of the real popup, so the expected height follows the font in use.
    const std::int32_t height = Window::ListBox::listHeight(20, popup.itemHeight(), 600);
    EXPECT_EQ(popup.rect().y, 120);
    EXPECT_EQ(popup.rect().x, 100);
    EXPECT_EQ(popup.rect().height, height);
    EXPECT_EQ(popup.rect().width, 150);
    EXPECT_TRUE(ran.empty());
    // The rows use the interface font of the style.
    const Resource::DialogFont& font =
        System::Singleton<Resource::ResourceService>::getInstance()->gdiFonts.normalFont;
    EXPECT_EQ(widget().font().family().toStdWString(), font.family);
    EXPECT_EQ(widget().font().pixelSize(), font.pixelHeight);

    // A second opening while one is open is ignored.
    Window::ListBox::show(nullptr, 300, 300, 80, 20, nullptr);
    EXPECT_EQ(popup.rect().x, 100);
    EXPECT_EQ(Window::ListBox::getOwner(), this);

    // Near the desktop's bottom it opens above the point.
    open(20, -1, 700);
    // The open() before this goes through initialize, which ends the list that was still open;
    // otherwise show would have been ignored as above. Below the point there are only 800 - 720 =
    // 80 pixels, too few for 20 rows.
    EXPECT_EQ(popup.rect().y, 700 - height);
    EXPECT_EQ(popup.currentRow(), -1);
}

TEST_F(ListBoxTest, CtrlClickAppliesAndKeepsItOpenAPlainClickCloses)
{
    open(4, 0);
    pressRow(2, Qt::ControlModifier);
    EXPECT_TRUE(Window::ListBox::isShown());
    pressRow(3, Qt::ControlModifier);
    EXPECT_TRUE(Window::ListBox::isShown());
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));
    pressRow(1, Qt::NoModifier);
    // The entry runs although the same click closes the list and drops its entries.
    EXPECT_EQ(ran, (std::vector<int>{2, 3, 1}));
    EXPECT_FALSE(Window::ListBox::isShown());
    // The popup object outlives the closing: it is hidden and emptied, and can still be asked for
    // its state.
    EXPECT_FALSE(Window::ListBox::getWindow()->isVisible());
    EXPECT_EQ(Window::ListBox::getWindow()->count(), 0);
}

TEST_F(ListBoxTest, EscapeClosesAndArrowsRunNothing)
{
    open(4, 1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&widget(), &down);
    // The arrow key moves the highlight from 1 to 2 without running the entry, unlike
    // moveSelection, which runs the one it lands on.
    EXPECT_EQ(Window::ListBox::getWindow()->currentRow(), 2);
    EXPECT_TRUE(ran.empty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget(), &escape);
    EXPECT_FALSE(Window::ListBox::isShown());
    EXPECT_TRUE(ran.empty());
}

TEST_F(ListBoxTest, MoveSelectionStopsAtTheEndsAndRunsTheEntry)
{
    open(3, 2);
    Window::ListBox::moveSelection(1);
    // Row 2 is already the last of three, so the step is clamped, yet the entry runs again.
    EXPECT_EQ(ran, std::vector<int>{2});
    Window::ListBox::moveSelection(-1);
    Window::ListBox::moveSelection(-5);
    // The step of -1 goes to row 1; from there -5 would be -4 and is clamped to 0.
    EXPECT_EQ(ran, (std::vector<int>{2, 1, 0}));
    open(3, -1);
    Window::ListBox::moveSelection(1);
    // With nothing selected the row is -1, so a step of 1 lands on row 0.
    EXPECT_EQ(ran, (std::vector<int>{2, 1, 0, 0}));
    EXPECT_EQ(Window::ListBox::getWindow()->currentRow(), 0);
    // Closed: nothing runs.
    Window::ListBox::hide();
    Window::ListBox::execute();
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(ListBoxTest, APressOutsideClosesItAndRunsNothing)
{
    open(3, 0);
    // While a popup is open the toolkit hands it every press, also one outside it.
    const Platform::Ui::ScreenRect r = Window::ListBox::getWindow()->rect();
    // A desktop position 30 pixels past the right edge; the event also needs it in the widget's
    // own coordinates, where it lies outside the widget's rectangle.
    const QPointF outside(r.x + r.width + 30, r.y + 5);
    QMouseEvent press(QEvent::MouseButtonPress, widget().mapFromGlobal(outside), outside, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget(), &press);
    EXPECT_FALSE(Window::ListBox::isShown());
    EXPECT_FALSE(Window::ListBox::getWindow()->isVisible());
    EXPECT_TRUE(ran.empty());
}

TEST_F(ListBoxTest, TheWheelScrollsTwoRowsAndChoosesNothing)
{
    // Far more rows than show.
    open(60, 0);
    Platform::Ui::ListPopup& popup = *Window::ListBox::getWindow();
    // In Qt an angle delta of 120 is one notch of a usual wheel, and a negative value scrolls
    // down.
    const auto turn = [this](int delta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, widget().viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget().viewport(), &event);
    };
    turn(-120);
    EXPECT_EQ(popup.topIndex(), 2);
    turn(-120);
    EXPECT_EQ(popup.topIndex(), 4);
    turn(120);
    turn(120);
    turn(120);
    // Three notches back are six rows, but the top was at row 4, so the scrolling stops at 0.
    EXPECT_EQ(popup.topIndex(), 0);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(Window::ListBox::isShown());
}

TEST_F(ListBoxTest, ClosedByTheToolkitItForgetsItsEntries)
{
    open(3, 0);
    // What a press outside the popup does.
    Window::ListBox::getWindow()->listWidget()->close();
    // The widget was closed directly, without ListBox::hide, so the shown state and the entries
    // must follow the widget's own closing.
    EXPECT_FALSE(Window::ListBox::isShown());
    EXPECT_EQ(Window::ListBox::getWindow()->count(), 0);
    EXPECT_TRUE(ran.empty());
}

}  // namespace
