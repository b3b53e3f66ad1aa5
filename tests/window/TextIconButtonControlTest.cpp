/*
 * Tests a button whose right end becomes a separate click target once it has a picture. The first
 * test clicks the same point before and after the picture is set and reads the shared log to see
 * which callback ran. The second writes the hover and press flags directly and compares the
 * painted body, square and frame.
 */
#include "window/widget/TextIconButtonControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "media/RenderTargetWindow.h"

#include <QPainter>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

using TextIconButtonControlTest = ServiceWidgetFixture;

TEST_F(TextIconButtonControlTest, PictureSquareIsATargetOnlyWithAPicture)
{
    Control::TextIconButtonControl button(&list(), 20, 20, 150, 24);
    std::vector<std::string> log;
    button.clickCallback = [&log](Control::ButtonControl&) { log.push_back("button"); };
    button.iconControl.clickCallback = [&log](Control::TextIconButtonControl::IconControl&) {
        log.push_back("picture");
    };
    // No picture: the right end belongs to the button.
    EXPECT_FALSE(button.iconControl.visible);
    click(160, 30);
    tick += 10000;

    button.iconBitmap = service().images.bitmaps[7].createResource();
    // The new picture is followed by a layout pass before visible and area are read; the square is
    // then 24 by 24, from x = 146 to 169.
    list().updateRect();
    EXPECT_TRUE(button.iconControl.visible);
    EXPECT_EQ(button.iconControl.area.x, 20 + 150 - 24);
    EXPECT_EQ(button.iconControl.area.y, 20);
    EXPECT_EQ(button.iconControl.area.width, 24);
    EXPECT_EQ(button.iconControl.area.height, 24);
    click(160, 30);
    tick += 10000;
    click(60, 30);
    // Three clicks give three entries, so a click on the picture must not also reach the button's
    // own callback.
    EXPECT_EQ(log, (std::vector<std::string>{"button", "picture", "button"}));
}

TEST_F(TextIconButtonControlTest, PictureSquareLightsWhenHoveredOrPressed)
{
    Control::TextIconButtonControl button(&list(), 20, 20, 150, 24);
    button.iconBitmap = service().images.bitmaps[7].createResource();
    list().updateRect();
    struct State {
        const char* name;
        std::uint8_t iconHovered, pressed;
        const char* square;
    };
    const std::vector<State> states = {
        {"resting: the button's body", 0, 0, "ButtonBody"},
        {"picture hovered", 1, 0, "ButtonBodyHover"},
        {"button pressed", 0, 1, "ButtonBodyPress"},
    };
    for (const State& s : states) {
        // Each row writes both flags, so nothing carries over from the row before.
        button.iconControl.hovered = s.iconHovered;
        button.dragging = s.pressed;
        const QImage shot = paintAndGrab(button);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        {
            QPainter painter(&expected);
            // Hovering the picture recolours the square alone, while a press recolours the body
            // and the square together.
            painter.fillRect(QRect(20, 20, 150, 24), style(s.pressed ? "ButtonBodyPress" : "ButtonBody"));
            painter.fillRect(QRect(20 + 126, 20, 24, 24), style(s.square));
            painter.setPen(Qt::NoPen);
            // The frame is filled last because it lies over the square: its right edge takes
            // columns 168 and 169.
            for (const QRect& edge : {QRect(20, 20, 150, 2), QRect(20, 42, 150, 2), QRect(20, 20, 2, 24),
                                      QRect(168, 20, 2, 24)}) {
                painter.fillRect(edge, style("Border"));
            }
        }
        // The picture, inset by 3 in its square, and the centred text are left out.
        const QRect picture(20 + 126 + 3, 23, 18, 18);
        const QRect text(22, 22, 124, 20);
        // united() gives the bounding rectangle of both, x 22 to 166 and y 22 to 41, which masks
        // nearly all of the inside. The two single pixels below therefore check the square's and
        // the body's colours.
        EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 200, 60), picture.united(text)), 0) << s.name;
        // The ring between the square's edge and the inset picture, away from the frame.
        EXPECT_EQ(QColor(shot.pixel(20 + 150 - 24 + 1, 20 + 12)), style(s.square)) << s.name;
        // The text part keeps the button's own body.
        EXPECT_EQ(QColor(shot.pixel(20 + 4, 20 + 12)), style(s.pressed ? "ButtonBodyPress" : "ButtonBody"))
            << s.name;
    }
}

}  // namespace
