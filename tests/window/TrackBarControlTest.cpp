/*
 * Checks a horizontal track bar's geometry, clamping, mouse input and painting against numbers
 * worked out by hand. Bars from the shared helper stand at (10, 10), so a window position is a bar
 * position plus 10. Their owner callback logs a requested value and then stores it, so a click
 * runs from the window's mouse input to the bar, out through the callback and back in as the new
 * value. The painting tests draw the expected picture with QPainter and compare it with the
 * grabbed one.
 */
#include "window/widget/TrackBarControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ServiceWidgetFixture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

class TrackBarControlTest : public ServiceWidgetFixture {
public:
    // A bar at (10, 10) whose owner applies every value it is asked for.
    std::unique_ptr<Control::TrackBarControl> make(std::int32_t width, std::int32_t height, std::int32_t range)
    {
        auto bar = std::make_unique<Control::TrackBarControl>(&list(), 10, 10, width, height);
        bar->setRange(range);
        // The bar only asks for a value; without the setValue here it would keep its old one. The
        // lambda holds the fixture's pointer, so a bar must not outlive the fixture.
        bar->onChange = [this](Control::TrackBarControl& self, std::int32_t value) {
            asked.push_back(value);
            self.setValue(value);
        };
        return bar;
    }
    // Values requested through onChange, oldest first. Values a test sets directly do not appear
    // here.
    std::vector<std::int32_t> asked;
};

TEST_F(TrackBarControlTest, ThumbAndSpanFollowTheHeight)
{
    struct Case {
        std::int32_t width, height;
        float thumbHalf, margin;
        std::int32_t span;
    };
    // The thumb is 0.3 of the height wide but at least 6, the margin is an eighth of the height,
    // and the span is the width less the rounded thumb: 207 x 40 gives 12, 5 and 207 - 12 = 195.
    const std::vector<Case> cases = {
        {207, 24, 3.6f, 3.0f, 200},  // 7.2 wide, rounded to 7 for the span
        {207, 16, 3.0f, 2.0f, 201},  // 2.4 is below the least half-width
        {207, 40, 6.0f, 5.0f, 195},
        {5, 24, 3.6f, 3.0f, -2},     // narrower than the thumb: no span
    };
    for (const Case& c : cases) {
        const auto bar = make(c.width, c.height, 99);
        EXPECT_FLOAT_EQ(bar->thumbHalf, c.thumbHalf) << c.height;
        EXPECT_FLOAT_EQ(bar->margin, c.margin) << c.height;
        EXPECT_EQ(bar->span, c.span) << c.width << "x" << c.height;
    }
    // The thumb target sits at the value's place: 50 of 0..99 is half the span.
    const auto bar = make(207, 24, 99);
    // The range 0..99 counts as 100 values, so 50 lands at 200 x 50 / 100 = 100, and the bar's
    // left edge makes that 110 in the window.
    bar->setValue(50);
    EXPECT_FLOAT_EQ(bar->cursorX, 100.0f);
    EXPECT_EQ(bar->thumb.area.x, 110);
    EXPECT_EQ(bar->thumb.area.y, 10);
    EXPECT_EQ(bar->thumb.area.width, 7);
    EXPECT_EQ(bar->thumb.area.height, 24);
}

TEST_F(TrackBarControlTest, RangesAreClampedIntoTheRange)
{
    struct Case {
        const char* name;
        std::int32_t range, value, start, end;
        std::int32_t minimum, maximum, clampedValue, clampedStart, clampedEnd;
    };
    // A negative range becomes the minimum and leaves 0 as the maximum. An end before the clamped
    // start is raised to it, so 40 and 10 become 40 and 40.
    const std::vector<Case> cases = {
        {"negative range", -10, 5, -20, 5, -10, 0, 0, -10, 0},
        {"start beyond the maximum collapses", 99, 50, 120, 130, 0, 99, 50, 99, 99},
        {"end before the start", 99, 50, 40, 10, 0, 99, 50, 40, 40},
        {"inside", 99, 150, 10, 20, 0, 99, 99, 10, 20},
    };
    for (const Case& c : cases) {
        // The wide first range lets 150 be stored whole, so it is the later setRange(99) that has
        // to bring it down to 99.
        const auto bar = make(207, 24, 1000);
        bar->setValue(c.value);
        bar->setRange(c.range);
        bar->setMarkedRange(c.start, c.end);
        bar->setSelectRange(c.start, c.end);
        EXPECT_EQ(bar->getMinimum(), c.minimum) << c.name;
        EXPECT_EQ(bar->getMaximum(), c.maximum) << c.name;
        EXPECT_EQ(bar->getValue(), c.clampedValue) << c.name;
        EXPECT_EQ(bar->getRangeStart(), c.clampedStart) << c.name;
        EXPECT_EQ(bar->getRangeEnd(), c.clampedEnd) << c.name;
        EXPECT_EQ(bar->getSelectStart(), c.clampedStart) << c.name;
        EXPECT_EQ(bar->getSelectEnd(), c.clampedEnd) << c.name;
    }
    // Shrinking the range clamps ranges set before.
    const auto bar = make(207, 24, 99);
    bar->setMarkedRange(20, 80);
    // No range call follows, so setRange itself must pull the end from 80 to 50.
    bar->setRange(50);
    EXPECT_EQ(bar->getRangeStart(), 20);
    EXPECT_EQ(bar->getRangeEnd(), 50);
}

TEST_F(TrackBarControlTest, ClicksPickTheValueUnderThePointer)
{
    struct Case {
        std::int32_t value;
        std::int32_t x;  // of the bar
        std::vector<std::int32_t> asked;
    };
    // Span 200, thumb half-width 3.6, range 0..99.
    const std::vector<Case> cases = {
        {10, 0, {0}},      // the left end picks the minimum
        {10, 4, {0}},      // 0.4 pixel into the span truncates to 0
        {10, 104, {49}},   // 99 x 100.4 / 200
        {10, 203, {98}},
        {10, 206, {99}},   // beyond the span: clamped
        {2, 8, {}},        // 99 x 4.4 / 200 is the current value: nothing asked
    };
    // The value is 99 x (x - 3.6) / 200, truncated and held to 0..99: x = 203 gives 98.7 and so
    // 98, x = 206 gives 100.2 and so 99.
    for (const Case& c : cases) {
        const auto bar = make(207, 24, 99);
        bar->setValue(c.value);
        asked.clear();
        // Keeps this click well apart in time from the one of the case before.
        tick += 10000;
        click(10 + c.x, 20);
        EXPECT_EQ(asked, c.asked) << "x = " << c.x;
    }
}

TEST_F(TrackBarControlTest, WithoutAnOwnerCallbackAClickDoesNothing)
{
    // Built without the helper, which would install the callback. A click here works out to 49, so
    // a value still at 10 shows that the bar does not store it by itself.
    Control::TrackBarControl bar(&list(), 10, 10, 207, 24);
    bar.setRange(99);
    bar.setValue(10);
    click(10 + 104, 20);
    EXPECT_EQ(bar.getValue(), 10);
}

TEST_F(TrackBarControlTest, DragsMoveByTheRangeOverTheSpan)
{
    const auto bar = make(207, 24, 99);
    // The thumb of value 0 covers x 10..16 of the window.
    press(13, 20);
    EXPECT_TRUE(bar->thumb.dragging);
    // Distances count from the press: 100 pixels are worth 49.5, truncated to 49, and 200 pixels
    // are worth 99. Adding up truncated steps would end at 98.
    move(113, 20);
    move(213, 20);
    release(213, 20);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{49, 99}));
    EXPECT_EQ(bar->getValue(), 99);

    // A press on the track jumps there and drags on from the new value.
    asked.clear();
    tick += 10000;
    // Brings the thumb back to the left end, so that the next press meets the bare track.
    bar->setValue(0);
    press(10 + 104, 20);
    EXPECT_TRUE(bar->thumb.dragging);
    // The jump stored 49, not 49.7, and 20 more pixels are worth 9.9, so 58.9 truncates to 58.
    move(10 + 124, 20);
    release(10 + 124, 20);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{49, 58}));
    EXPECT_FALSE(bar->thumb.dragging);
}

TEST_F(TrackBarControlTest, PaintsTrackRangesAndThumbInTheStyleColours)
{
    const auto bar = make(207, 24, 99);
    bar->setValue(50);
    bar->setMarkedRange(20, 60);
    bar->setSelectRange(30, 40);
    struct State {
        const char* name;
        std::uint8_t enabled, dragging, hovered;
        const char* body;
    };
    // The last two rows also set hovered, which fixes the precedence: disabled and dragging each
    // win over hovering.
    const std::vector<State> states = {
        {"normal", 1, 0, 0, "ButtonBody"},
        {"hovered", 1, 0, 1, "ButtonBodyHover"},
        {"pressed", 1, 1, 1, "ButtonBodyPress"},
        {"disabled", 0, 0, 1, "ButtonBodyDisable"},
    };
    for (const State& s : states) {
        bar->thumb.enabled = s.enabled;
        bar->thumb.dragging = s.dragging;
        bar->thumb.hovered = s.hovered;
        const QImage shot = paintAndGrab(*bar);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        {
            QPainter painter(&expected);
            // Edges at fractions such as 43.6 blend with what lies beneath, so both the smoothing
            // and the order of the fills matter.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(10, 10);
            painter.setClipRect(QRect(0, 0, 207, 24));
            painter.fillRect(QRect(0, 0, 207, 24), style("Background"));
            // Fractions over 100 values, places over the span of 200 plus the half-width.
            const double start = 200 * 0.2 + 3.6;
            // The marked 20 and 60 land at 43.6 and 123.6, where the thumb's middle would be for
            // those values.
            const double end = 200 * 0.6 + 3.6;
            painter.fillRect(QRectF(start, 1, end - start, 22), style("TrackBarRange"));
            for (const double x : {start, end}) {
                painter.fillRect(QRectF(x - 0.5, 0, 1, 24), style("ButtonBodyDisable"));
                QPainterPath top;
                top.moveTo(x - 3, 0);
                top.lineTo(x + 3, 0);
                top.lineTo(x, 3);
                top.closeSubpath();
                QPainterPath bottom;
                bottom.moveTo(x - 3, 24);
                bottom.lineTo(x + 3, 24);
                bottom.lineTo(x, 21);
                bottom.closeSubpath();
                painter.fillPath(top, style("ButtonBodyDisable"));
                painter.fillPath(bottom, style("ButtonBodyDisable"));
            }
            // The track is 3.6 high around the middle line at 12, and stops half a thumb short of
            // either end.
            painter.fillRect(QRectF(3.6, 10.2, 207 - 7.2, 3.6), style("ButtonBodyDisable"));
            painter.fillRect(QRectF(200 * 0.3 + 3.6, 10.2, 200 * 0.1, 3.6), style("FrameRangeSelect"));
            // The thumb goes last because it covers the track and the band.
            painter.fillRect(QRectF(100, 2, 7.2, 20), style(s.body));
        }
        EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 240, 50)), 0) << s.name;
        // The thumb's middle shows the state's body colour itself.
        EXPECT_EQ(QColor(shot.pixel(10 + 103, 10 + 4)), style(s.body)) << s.name;
    }
}

TEST_F(TrackBarControlTest, CollapsedRangesAreNotDrawn)
{
    const auto bar = make(207, 24, 99);
    // Both ranges lie beyond the maximum and collapse to 99..99.
    bar->setMarkedRange(150, 160);
    bar->setSelectRange(120, 130);
    const QImage shot = paintAndGrab(*bar);
    // Only the background, the track and the thumb: no band, marker or selection.
    QImage expected(shot.size(), QImage::Format_ARGB32);
    expected.fill(QColor::fromRgba(kUnderlay));
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(10, 10, 207, 24), style("Background"));
        painter.fillRect(QRectF(10 + 3.6, 10 + 10.2, 207 - 7.2, 3.6), style("ButtonBodyDisable"));
        painter.fillRect(QRectF(10, 10 + 2, 7.2, 20), style("ButtonBody"));
    }
    EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 240, 50)), 0);
}

TEST_F(TrackBarControlTest, LabelEndsAtTheBottomRightCorner)
{
    const auto bar = make(207, 24, 99);
    bar->label = L"00:00:01.00";
    const QImage shot = paintAndGrab(*bar);
    const QRect text = boxOf(shot, QRect(10, 10, 207, 24), style("Text"), 60);
    // A null rectangle has right and bottom at -1 and would pass the two upper limits below.
    ASSERT_FALSE(text.isNull());
    EXPECT_LE(text.right(), 10 + 206);
    EXPECT_LE(text.bottom(), 10 + 23);
    EXPECT_GT(text.left(), 10 + 207 / 2);
}

}  // namespace
