/*
 * Drives a text field with a clear square through the fixture's pointer, clicks and painting. One
 * test follows clearShown as the pointer enters and leaves, one finds the column where overClear
 * and the clearing begin, and one writes both flags directly and checks the pixels they give. The
 * fields sit at (20, 20), so a field x of 178 is 198 for move() and click().
 */
#include "window/widget/TextClearButtonControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "ServiceWidgetFixture.h"

#include <QPainter>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

using TextClearButtonControlTest = ServiceWidgetFixture;

TEST_F(TextClearButtonControlTest, ClearSquareShowsOnlyWhileHoveredWithAnAction)
{
    // 200 x 24 at (20, 20): the square starts at x = 200 - 24 + 2 of the field.
    struct Case {
        const char* name;
        bool action;
        bool predicate;  // the owner's answer for the pointer position
        bool shown;
    };
    const std::vector<Case> cases = {
        {"no action: never", false, true, false},
        {"action", true, true, true},
        {"action, but the owner says not here", true, false, false},
    };
    for (const Case& c : cases) {
        Control::TextClearButtonControl field(&list(), 20, 20, 200, 24);
        field.text = L"search";
        int cleared = 0;
        if (c.action) {
            field.clearAction = [&cleared] { ++cleared; };
        }
        field.showClear = [answer = c.predicate](std::int32_t, std::int32_t) { return answer; };
        // This is x = 80 of the field, far left of the square at 178: hovering the field is enough
        // to show the square.
        move(100, 30);
        EXPECT_EQ(field.clearShown, c.shown) << c.name;
        move(300, 200);
        EXPECT_FALSE(field.clearShown) << c.name;
        EXPECT_FALSE(field.overClear) << c.name;
    }
}

TEST_F(TextClearButtonControlTest, OnlyAClickOnTheSquareClears)
{
    Control::TextClearButtonControl field(&list(), 20, 20, 200, 24);
    int cleared = 0;
    field.clearAction = [&cleared] { ++cleared; };
    struct Case {
        std::int32_t x;  // of the field
        bool over;
        int cleared;
    };
    // No showClear is set, so the last two rows also need an action alone to be enough. 199 is the
    // last column of a field 200 wide.
    const std::vector<Case> cases = {
        {100, false, 0},
        {177, false, 0},  // left of the square
        {178, true, 1},   // w - h + 2
        {199, true, 1},
    };
    for (const Case& c : cases) {
        cleared = 0;
        move(300, 200);
        tick += 10000;
        move(20 + c.x, 30);
        EXPECT_EQ(field.overClear, c.over) << c.x;
        click(20 + c.x, 30);
        EXPECT_EQ(cleared, c.cleared) << c.x;
    }
}

TEST_F(TextClearButtonControlTest, SquarePaintsInTheBodyColours)
{
    Control::TextClearButtonControl field(&list(), 20, 20, 200, 24);
    field.clearAction = [] {};
    field.backgroundBrush = &service().brushes.grouping;
    // Not shown: the field alone.
    field.clearShown = false;
    {
        const QImage shot = paintAndGrab(field);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        QPainter(&expected).fillRect(QRect(20, 20, 200, 24), style("Grouping"));
        // The compared area spans x 150 to 239, past the field's last column at 219, so a square
        // painted here would count as mismatches.
        EXPECT_EQ(mismatches(shot, expected, QRect(150, 0, 90, 60)), 0);
    }
    for (const bool over : {false, true}) {
        field.clearShown = true;
        field.overClear = over;
        const QImage shot = paintAndGrab(field);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        {
            QPainter painter(&expected);
            painter.fillRect(QRect(20, 20, 200, 24), style("Grouping"));
            // From (w - h + 4, 2) to (w, h - 2), outlined one pixel wide.
            painter.fillRect(QRect(20 + 180, 22, 20, 20), style(over ? "ButtonBodyHover" : "ButtonBody"));
            painter.setPen(style("Border"));
            // A one-pixel pen makes drawRect() cover one pixel more than its size, so 19 puts the
            // outline on the edge of the 20-pixel fill.
            painter.drawRect(QRect(20 + 180, 22, 19, 19));
        }
        // The cross inside is the close buttons' figure; its square is checked around it.
        const QRect cross(20 + 180 + 3, 22 + 3, 14, 14);
        EXPECT_EQ(mismatches(shot, expected, QRect(150, 0, 90, 60), cross), 0) << over;
        // The mask above hides the figure, so a square without a cross would pass there; this asks
        // for some text-coloured pixels.
        EXPECT_FALSE(boxOf(shot, cross, style("Text"), 30).isNull()) << over;
    }
}

}  // namespace
