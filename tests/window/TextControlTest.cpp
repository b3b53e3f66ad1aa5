/*
 * Checks where a text control puts its text, that a long text is trimmed under alignment 2, and
 * that the control stays out of mouse handling. The expected text box comes from a separate layout
 * measured with the control's own format. The painted image is then judged in two parts: the body
 * and border around that box, and the bounds of the text-coloured pixels near it.
 */
#include "window/widget/TextControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "media/resource/TextLayout.h"

#include <QPainter>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

using TextControlTest = ServiceWidgetFixture;

TEST_F(TextControlTest, TextPlacedByAlignmentAndBorder)
{
    struct Case {
        const char* name;
        std::int32_t alignment;
        bool border;
    };
    const std::vector<Case> cases = {
        {"left", 0, false},       {"left, bordered", 0, true}, {"centred", 1, false},
        {"centred, bordered", 1, true}, {"ellipsis", 2, false},    {"top-left", 3, false},
        {"top-left, bordered", 3, true}, {"other", 9, true},
    };
    for (const Case& c : cases) {
        Control::TextControl text(&list(), 20, 20, 200, 40, L"MMM", c.alignment);
        text.backgroundBrush = &service().brushes.grouping;
        if (c.border) {
            text.borderBrush = &service().brushes.border;
        }
        Resource::TextFormat& format = (*text.Font)[0];
        Resource::TextLayout layout([&format](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create(format, L"MMM", 0);
        });
        // Rounded up, so that a fractional width or height still lies wholly inside the
        // whole-pixel box.
        const auto tw = static_cast<int>(std::ceil(layout.getSize().width));
        const auto th = static_cast<int>(std::ceil(layout.getSize().height));
        const int b = c.border ? 2 : 0;
        const int middle = b + (40 - th) / 2;
        // With a border and a text of 60 by 20, alignment 1 gives x = 2 + (200 - 60) / 2 = 72 and
        // y = 2 + (40 - 20) / 2 = 12. Alignment 3 gives 4 for both, or 2 without a border.
        // Alignment 9 matches no case and falls through to b, the corner inside the border.
        const int x = c.alignment == 1 ? b + (200 - tw) / 2 : c.alignment == 3 ? (c.border ? 4 : 2) : b;
        const int y = c.alignment == 0 || c.alignment == 1 || c.alignment == 2 ? middle
                      : c.alignment == 3                                       ? x
                                                                               : b;
        const QRect textBox(20 + x, 20 + y, tw, th);

        const QImage shot = paintAndGrab(text);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        {
            QPainter painter(&expected);
            painter.fillRect(QRect(20, 20, 200, 40), style("Grouping"));
            if (c.border) {
                painter.fillRect(QRect(20, 20, 200, 2), style("Border"));
                painter.fillRect(QRect(20, 58, 200, 2), style("Border"));
                painter.fillRect(QRect(20, 20, 2, 40), style("Border"));
                painter.fillRect(QRect(218, 20, 2, 40), style("Border"));
            }
        }
        EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 260, 80), textBox), 0) << c.name;
        // The search reaches 4 pixels beyond the box while only 1 is allowed below, so ink
        // slightly out of place is found and fails.
        const QRect drawn = boxOf(shot, textBox.adjusted(-4, -4, 4, 4), style("Text"), 30);
        ASSERT_FALSE(drawn.isNull()) << c.name;
        EXPECT_TRUE(textBox.adjusted(-1, -1, 1, 1).contains(drawn)) << c.name;
        // Containment alone would accept a text pushed to the right within its box; this bounds
        // the gap on the left.
        EXPECT_LE(drawn.left() - textBox.left(), 2) << c.name;
    }
}

TEST_F(TextControlTest, TakesNoMouseInput)
{
    Control::TextControl text(&list(), 20, 20, 200, 40, L"label", 0);
    const auto& registered = cursor().getMouseList();
    EXPECT_EQ(std::count(registered.begin(), registered.end(), &text), 0);
    // The point lies inside the control, so the control would be a candidate here if it took part
    // in hit testing.
    EXPECT_NE(cursor().hitTest(service().getMainWindow(), 50, 30), &text);
}

TEST_F(TextControlTest, EllipsisCutsALongTextBeforeTheEdge)
{
    const std::wstring longText(60, L'M');
    Control::TextControl cut(&list(), 20, 20, 120, 30, longText, 2);
    const QImage shot = paintAndGrab(cut);
    const QRect drawn = boxOf(shot, QRect(20, 20, 120, 30), style("Text"), 30);
    ASSERT_FALSE(drawn.isNull());
    // Trimmed at the width less 4: nothing is drawn in the last 4 pixels.
    EXPECT_LE(drawn.right(), 20 + 120 - 4);
    // The same text with alignment 0 has to run past the limit, which shows that it is long enough
    // and that the alignment does the cutting.
    Control::TextControl plain(&list(), 20, 20, 120, 30, longText, 0);
    const QImage uncut = paintAndGrab(plain);
    EXPECT_GT(boxOf(uncut, QRect(20, 20, 120, 30), style("Text"), 30).right(), 20 + 120 - 4);
}

}  // namespace
