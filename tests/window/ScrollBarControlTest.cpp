/*
 * Checks a scroll bar control: how its length is split between arrows and track, how positions are
 * clamped, what it asks of its owner and how it is painted. A test usually lets make() build a bar
 * along a box in the fixture's list, sets the window of shown values with range(), then calls the
 * bar directly or sends it mouse input. The callback set by make() records each wanted first value
 * in asked and moves the bar there, so later input starts from the new position. The bar must go
 * before its box, and both before the fixture's list.
 */
#include "window/widget/ScrollBarControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "core/Timer.h"
#include "window/widget/LayoutControl.h"
#include "window/widget/RepeatClickButtonControl.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace scroll_bar_control_test {

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;
using Window::WindowRect;

// Rectangles are compared as text, so a failed check prints all four numbers.
std::string show(const WindowRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

class ScrollBarControlTest : public ServiceWidgetFixture {
public:
    void TearDown() override
    {
        // The widgets leave the list before the fixture takes it down.
        bar.reset();
        box.reset();
        ServiceWidgetFixture::TearDown();
    }

    // A bar stretched along a box at (10, 10) of the given size; vertical when the box is taller.
    Control::ScrollBarControl& make(std::int32_t width, std::int32_t height)
    {
        // A child before its parent.
        bar.reset();
        box = std::make_unique<Control::LayoutControl>(&list(), 10, 10, width, height);
        // The size given as 0 is the one that stretches along the box: a 16x200 box gets a bar of
        // width 16 and height 0, which comes out 200 long.
        bar = width < height ? std::make_unique<Control::ScrollBarControl>(box.get(), 0, 0, width, 0)
                             : std::make_unique<Control::ScrollBarControl>(box.get(), 0, 0, 0, height);
        // The owner applies what the bar asks for.
        bar->changeCallback = [this](Control::ScrollBarControl& self, std::int32_t first) {
            asked.push_back(first);
            // Moves the window without changing its size: with 0..9 shown, a request for 9 gives 9
            // + (9 - 0) = 18 as the last value.
            self.setPosition(first, first + (self.last - self.first));
        };
        return *bar;
    }
    void range(std::int32_t minimum, std::int32_t maximum, std::int32_t first, std::int32_t last)
    {
        // The limits come first because setPosition clamps against them; with the old limits still
        // in place, a valid new position could be cut.
        bar->minimum = minimum;
        bar->maximum = maximum;
        bar->setPosition(first, last);
    }

    std::vector<std::int32_t> asked;
    std::unique_ptr<Control::LayoutControl> box;
    std::unique_ptr<Control::ScrollBarControl> bar;
};

TEST_F(ScrollBarControlTest, ArrowsTakeTheirLengthAndTheTrackTheRest)
{
    struct Case {
        std::int32_t width, height;
        std::int32_t arrow, track;
        WindowRect first, second;
    };
    // An arrow is as long as the bar is thick, but at least 6 pixels stay for the track: 16x30
    // leaves (30 - 6) / 2 = 12 for each arrow. At 5x7 the integer division (7 - 6) / 2 gives 0, so
    // the track takes the whole 7.
    const std::vector<Case> cases = {
        {16, 200, 16, 168, {10, 10, 16, 16}, {10, 194, 16, 16}},
        {16, 38, 16, 6, {10, 10, 16, 16}, {10, 32, 16, 16}},
        {16, 30, 12, 6, {10, 10, 16, 12}, {10, 28, 16, 12}},   // shorter than two thicknesses
        {5, 8, 1, 6, {10, 10, 5, 1}, {10, 17, 5, 1}},
        {5, 7, 0, 7, {10, 10, 5, 0}, {10, 17, 5, 0}},          // 7 or less: no arrows
        {16, 7, 5, 6, {10, 10, 5, 7}, {21, 10, 5, 7}},         // wider than high: horizontal
        {200, 16, 16, 168, {10, 10, 16, 16}, {194, 10, 16, 16}},
        {30, 16, 12, 6, {10, 10, 12, 16}, {28, 10, 12, 16}},
    };
    for (const Case& c : cases) {
        auto& made = make(c.width, c.height);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(made.vertical, c.width < c.height) << name;
        EXPECT_EQ(made.arrowLength, c.arrow) << name;
        EXPECT_EQ(made.trackLength, c.track) << name;
        if (c.arrow > 0) {
            EXPECT_EQ(show(made.firstArrow->fullRect), show(c.first)) << name;
            EXPECT_EQ(show(made.secondArrow->fullRect), show(c.second)) << name;
        } else {
            EXPECT_FALSE(made.firstArrow->visible) << name;
            EXPECT_FALSE(made.secondArrow->visible) << name;
        }
        EXPECT_NE(made.firstArrow->icon, nullptr) << name;
        EXPECT_NE(made.firstArrow->icon, made.secondArrow->icon) << name;
    }
    // Both sizes given: no stretching, and the arrows get no icon.
    Control::ScrollBarControl fixed(&list(), 10, 10, 16, 100);
    EXPECT_TRUE(fixed.vertical);
    EXPECT_EQ(fixed.firstArrow->icon, nullptr);
    EXPECT_EQ(fixed.secondArrow->icon, nullptr);
}

TEST_F(ScrollBarControlTest, PositionsAreClampedIntoTheRange)
{
    struct Case {
        const char* name;
        std::int32_t minimum, maximum, first, last;
        std::int32_t clampedFirst, clampedLast;
        float startFraction, endFraction;
    };
    // Both ends are inclusive, so 0..99 holds 100 values and the end fraction counts one past
    // last: 0..9 ends at (9 - 0 + 1) / 100 = 0.1. In 10..109 the position -5..13 becomes 10..13,
    // which ends at 4 / 100.
    const std::vector<Case> cases = {
        {"a tenth of the range", 0, 99, 0, 9, 0, 9, 0.0f, 0.1f},
        {"last beyond the maximum", 0, 99, 95, 120, 95, 99, 0.95f, 1.0f},
        {"first beyond the maximum", 0, 99, 120, 130, 99, 99, 0.99f, 1.0f},
        {"first below the minimum", 10, 109, -5, 13, 10, 13, 0.0f, 0.04f},
        {"last before first", 0, 99, 50, 40, 50, 50, 0.5f, 0.51f},
        {"maximum below minimum: the one value maximum", 10, 5, 0, 20, 5, 5, 0.0f, 1.0f},
        {"maximum just below minimum", 10, 9, 10, 10, 9, 9, 0.0f, 1.0f},
    };
    auto& made = make(16, 200);
    for (const Case& c : cases) {
        range(c.minimum, c.maximum, c.first, c.last);
        EXPECT_EQ(made.first, c.clampedFirst) << c.name;
        EXPECT_EQ(made.last, c.clampedLast) << c.name;
        EXPECT_FLOAT_EQ(made.thumbStartFraction, c.startFraction) << c.name;
        EXPECT_FLOAT_EQ(made.thumbEndFraction, c.endFraction) << c.name;
    }
    // The thumb of 0..9 of 0..99 on a track of 168: 3 pixels beyond its exact extent.
    range(0, 99, 0, 9);
    // The thumb covers 0 to 0.1 * 168 = 16.8 of the track, and 3 more at each end gives -3 and
    // 19.8. On screen it starts at 10 + 16 - 3 = 23, after the box's offset and the first arrow.
    EXPECT_FLOAT_EQ(made.thumbStart, -3.0f);
    EXPECT_FLOAT_EQ(made.thumbEnd, 19.8f);
    EXPECT_EQ(show(made.thumb.area), show(WindowRect{10, 23, 16, 24}));
}

TEST_F(ScrollBarControlTest, ScrollToAndRatioStayInsideTheRange)
{
    struct Scroll {
        const char* name;
        std::int32_t minimum, maximum, first, last, to;
        std::optional<std::int32_t> asked;
    };
    // The target is limited so that the whole window stays in the range: 95 with ten values shown
    // becomes 99 - 9 = 90. A target that ends up at the present first value asks for nothing.
    const std::vector<Scroll> scrolls = {
        {"inside", 0, 99, 0, 9, 9, 9},
        {"past the end keeps the window inside", 0, 99, 0, 9, 95, 90},
        {"before the start, already there", 0, 99, 0, 9, -3, std::nullopt},
        {"before the start", 0, 99, 9, 18, -3, 0},
        {"window as large as the range", 0, 9, 0, 9, 5, std::nullopt},
        {"maximum below minimum asks for nothing", 10, 5, 5, 5, 7, std::nullopt},
    };
    auto& made = make(16, 200);
    for (const Scroll& s : scrolls) {
        range(s.minimum, s.maximum, s.first, s.last);
        asked.clear();
        made.scrollTo(s.to);
        EXPECT_EQ(asked, s.asked ? std::vector<std::int32_t>{*s.asked} : std::vector<std::int32_t>{}) << s.name;
    }

    struct Ratio {
        const char* name;
        std::int32_t minimum, maximum, first, last;
        float ratio;
        std::int32_t newFirst, newLast;
    };
    // The window is centred on the ratio: with 100 values and 0..9 shown, 0.5 * 100 - 9 / 2.0 =
    // 45.5, rounded to 46. The offset case gives 0.25 * 100 - 19 / 2.0 = 15.5, so 16 above the
    // minimum of 100.
    const std::vector<Ratio> ratios = {
        {"centred on the middle", 0, 99, 0, 9, 0.5f, 46, 55},
        {"near the start stops at the minimum", 0, 99, 40, 49, 0.0f, 0, 9},
        {"near the end stops at the maximum", 0, 99, 0, 9, 1.0f, 90, 99},
        {"with an offset range", 100, 199, 100, 119, 0.25f, 116, 135},  // 15.5 rounds away from zero
        {"window as large as the range: nothing", 0, 99, 0, 99, 0.5f, 0, 99},
        {"maximum below minimum: nothing", 10, 5, 5, 5, 0.5f, 5, 5},
    };
    for (const Ratio& r : ratios) {
        range(r.minimum, r.maximum, r.first, r.last);
        made.setPositionRatio(r.ratio);
        EXPECT_EQ(made.first, r.newFirst) << r.name;
        EXPECT_EQ(made.last, r.newLast) << r.name;
    }
}

TEST_F(ScrollBarControlTest, PageClicksWheelArrowsAndThumbAskTheOwner)
{
    auto& made = make(16, 200);
    range(0, 99, 0, 9);
    // Below the thumb: one page on, to 9..18.
    click(18, 150);
    // A page is last - first = 9, so the last value of the old page is also the first of the new
    // one.
    EXPECT_EQ(asked, std::vector<std::int32_t>{9});
    EXPECT_EQ(made.first, 9);
    EXPECT_EQ(made.last, 18);
    // Above the thumb, now at 12.12..33.24 of the track: back to 0.
    tick += 10000;
    // The track begins at y = 26, so this is 4 along it, before the thumb. The clock moved on by
    // 10000 first, far more than the fixture's 500 for a double click, so this counts as a fresh
    // press.
    click(18, 30);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{9, 0}));

    // A notch away from the user steps towards the minimum.
    range(0, 99, 20, 29);
    asked.clear();
    tick += 10000;
    wheel(18, 100, 120);
    tick += 10000;
    wheel(18, 100, -120);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{19, 20}));

    // The arrows step by the step.
    made.step = 3;
    asked.clear();
    tick += 10000;
    click(18, 15);
    tick += 10000;
    click(18, 205);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{17, 20}));

    // The thumb follows the pointer: half the track is half the range.
    range(0, 99, 0, 9);
    asked.clear();
    tick += 10000;
    press(18, 30);
    EXPECT_TRUE(made.thumb.dragging);
    move(18, 30 + 84);
    // y = 430 is below the 300-pixel client area, and the drag must still follow it. The request
    // stops at 90, where the ten shown values end at 99.
    move(18, 30 + 400);
    release(18, 30 + 400);
    EXPECT_FALSE(made.thumb.dragging);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{49, 90}));
}

TEST_F(ScrollBarControlTest, HeldArrowScrollsAtEveryRepeatUntilTheRelease)
{
    auto& made = make(16, 200);
    range(0, 99, 50, 59);
    press(18, 205);
    EXPECT_EQ(asked, std::vector<std::int32_t>{51});
    // The repeat timer's ticks, in order: the first after the delay, then one per interval.
    const std::uintptr_t timer = made.secondArrow->repeatTimer.getId();
    ASSERT_NE(timer, 0u);
    System::Timer::dispatch(timer);
    // The id is read again, since the timer may have a new one once the delay gives way to the
    // interval.
    System::Timer::dispatch(made.secondArrow->repeatTimer.getId());
    EXPECT_EQ(asked, (std::vector<std::int32_t>{51, 52, 53}));
    release(18, 205);
    // A tick that arrives after the release, under the first id, must not scroll.
    System::Timer::dispatch(timer);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{51, 52, 53}));
}

TEST_F(ScrollBarControlTest, ThumbOfAnEmptyTrackDoesNotMove)
{
    // A bar squeezed to no height has no track to drag along.
    bar.reset();
    box = std::make_unique<Control::LayoutControl>(&list(), 10, 10, 16, 10 - kHeight);
    bar = std::make_unique<Control::ScrollBarControl>(box.get(), 0, 0, 16, 0);
    bar->changeCallback = [this](Control::ScrollBarControl&, std::int32_t first) { asked.push_back(first); };
    auto& made = *bar;
    range(0, 99, 0, 9);
    ASSERT_EQ(made.trackLength, 0);
    // Called directly, because a track of length 0 has no pixel to press. A move of 50 is no
    // measurable share of such a track, so no position may be asked for.
    made.thumb.onMouseDrag(0, 50);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ScrollBarControlTest, PaintsTrackArrowsAndThumbInTheStyleColours)
{
    auto& made = make(16, 200);
    range(0, 99, 20, 39);
    struct State {
        const char* name;
        std::uint8_t enabled, dragging, hovered;
        const char* body;
    };
    // The thumb's flags are set by hand, without a pointer. In the pressed row dragging and
    // hovered are both 1, and the press colour must win.
    const std::vector<State> states = {
        {"normal", 1, 0, 0, "ButtonBody"},
        {"hovered", 1, 0, 1, "ButtonBodyHover"},
        {"pressed", 1, 1, 1, "ButtonBodyPress"},
        {"disabled", 0, 0, 0, "ButtonBodyDisable"},
    };
    for (const State& s : states) {
        made.thumb.enabled = s.enabled;
        made.thumb.dragging = s.dragging;
        made.thumb.hovered = s.hovered;
        const QImage shot = paintAndGrab(made);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(10, 10);
            painter.fillRect(QRect(0, 0, 16, 200), style("Background"));
            // Unframed arrows without brushes: only the triangles, in the body colour.
            const QPolygonF up({{3.2, 11.2}, {12.8, 11.2}, {8.0, 4.0}});
            const QPolygonF down({{3.2, 188.8}, {12.8, 188.8}, {8.0, 196.0}});
            for (const QPolygonF& arrow : {up, down}) {
                QPainterPath path;
                path.addPolygon(arrow);
                path.closeSubpath();
                painter.fillPath(path, style("ButtonBody"));
            }
            // 20..39 of 100 values on a track of 168 from y = 16, 3 beyond each end, inset 3.2.
            painter.fillRect(QRectF(3.2, 16 + 168 * 0.2 - 3, 9.6, 168 * 0.2 + 6), style(s.body));
        }
        // The area reaches past the bar, which covers 10 to 26 across and 10 to 210 down, so paint
        // outside it is caught too.
        EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 40, 230)), 0) << s.name;
        // mismatches() accepts blends and near colours, so one pixel well inside the thumb is
        // compared exactly: 66 along the bar, between 46.6 and 86.2.
        EXPECT_EQ(QColor(shot.pixel(18, 10 + 16 + 50)), style(s.body)) << s.name;
    }
}

}  // namespace

}  // namespace scroll_bar_control_test
