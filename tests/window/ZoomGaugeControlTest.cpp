#include "window/widget/ZoomGaugeControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "ServiceWidgetFixture.h"
#include "window/ToolTips.h"

#include <QPainter>

namespace zoom_gauge_control_test {

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

class ZoomGaugeControlTest : public ServiceWidgetFixture {
public:
    // The gauge at (10, 10); every zoom it asks for is noted and applied as the timeline does.
    std::unique_ptr<Control::ZoomGaugeControl> make(std::int32_t width, std::int32_t zoom)
    {
        auto gauge = std::make_unique<Control::ZoomGaugeControl>(&list(), 10, 10, width, 20);
        gauge->zoom = zoom;
        gauge->onZoom = [this](Control::ZoomGaugeControl& self, const Edit::FrameZoom& record) {
            asked.push_back(record.getValue());
            self.zoom = record.getValue();
        };
        return gauge;
    }
    std::vector<std::int32_t> asked;
};

TEST_F(ZoomGaugeControlTest, BarsAreCentredAndAtLeastOnePixelWide)
{
    struct Case {
        std::int32_t width, barWidth, barOffset;
    };
    const std::vector<Case> cases = {
        {130, 5, 0}, {131, 5, 0}, {140, 5, 5}, {52, 2, 0}, {51, 1, 12}, {20, 1, -3},
    };
    for (const Case& c : cases) {
        const auto gauge = make(c.width, 10000);
        EXPECT_EQ(gauge->barCount, 26) << c.width;
        EXPECT_EQ(gauge->barWidth, c.barWidth) << c.width;
        EXPECT_EQ(gauge->barOffset, c.barOffset) << c.width;
    }
}

TEST_F(ZoomGaugeControlTest, ZoomAtInterpolatesBetweenNeighbouringLevels)
{
    // 260 pixels: bars of 10 from x = 0, so t = x / 10 + 1.
    const auto gauge = make(260, 0);
    struct Case {
        std::int32_t x;
        std::int32_t zoom;
    };
    const std::vector<Case> cases = {
        {5, 35},        // t = 1.5: halfway from 30 to 40
        {0, 30},        // the start of the first bar
        {2, 32},        // t = 1.2
        {-5, 25},       // t = 0.5, left of the first bar
        {-10, 20},      // t = 0
        {-15, 15},      // t = -0.5: the fraction is negative too
        {-19, 11},      // t = -0.9
        {-20, 20},      // t = -1 and beyond: the first level
        {-100, 20},
        {245, 87500},   // t = 25.5: halfway from 75000 to 100000
        {255, 100000},  // t = 26.5: past the last bar
        {400, 100000},
    };
    for (const Case& c : cases) {
        asked.clear();
        gauge->zoom = 0;
        gauge->zoomAt(c.x);
        EXPECT_EQ(asked, std::vector<std::int32_t>{c.zoom}) << "x = " << c.x;
    }
    // The start of every bar asks for the level after it, so that one more bar lights.
    for (std::int32_t i = 0; i < 26; ++i) {
        asked.clear();
        gauge->zoom = 0;
        gauge->zoomAt(i * 10);
        EXPECT_EQ(asked, std::vector<std::int32_t>{Edit::FrameZoom::Steps[static_cast<std::size_t>(i + 1)]})
            << "bar " << i;
    }
    // The current zoom asks for nothing.
    asked.clear();
    gauge->zoom = 35;
    gauge->zoomAt(5);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ZoomGaugeControlTest, PressAndDragAskForTheZoomUnderThePointer)
{
    const auto gauge = make(130, 10000);
    // x = 2 of the gauge: t = 1.4, 0.6 * 30 + 0.4 * 40.
    press(12, 20);
    EXPECT_EQ(asked, std::vector<std::int32_t>{34});
    EXPECT_TRUE(gauge->dragging);
    // Dragging left of the first bar: 30 down to 20 within one bar width, then 20 down to 10,
    // then 20 again.
    move(8, 20);
    move(5, 20);
    move(2, 20);
    move(-2, 20);
    release(-2, 20);
    EXPECT_FALSE(gauge->dragging);
    move(12, 20);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{34, 26, 20, 14, 20}));
}

TEST_F(ZoomGaugeControlTest, WithoutAnOwnerCallbackAClickDoesNothing)
{
    Control::ZoomGaugeControl gauge(&list(), 10, 10, 130, 20);
    gauge.zoom = 10000;
    click(12, 20);
    tick += 10000;
    wheel(40, 20, 120);
    EXPECT_EQ(gauge.zoom, 10000);
}

TEST_F(ZoomGaugeControlTest, WheelStepsThroughTheTable)
{
    struct Case {
        std::int32_t zoom;
        std::int32_t delta;
        std::vector<std::int32_t> asked;
    };
    const std::vector<Case> cases = {
        {10000, 120, {15000}},
        {10000, -120, {7500}},
        {12000, 120, {15000}},  // between two levels: counted as the lower one
        {12000, -120, {7500}},
        {100000, 120, {}},      // already the largest
        {20, -120, {}},
    };
    const auto gauge = make(130, 0);
    for (const Case& c : cases) {
        asked.clear();
        gauge->zoom = c.zoom;
        tick += 10000;
        wheel(40, 20, c.delta);
        EXPECT_EQ(asked, c.asked) << c.zoom << " " << c.delta;
    }
}

TEST_F(ZoomGaugeControlTest, RestingPointerShowsTheTooltipUntilItMoves)
{
    const auto gauge = make(130, 10000);
    move(40, 20);
    hover();
    EXPECT_TRUE(Window::ToolTips::isShown());
    EXPECT_EQ(Window::ToolTips::getText(), L"レイヤー表示の拡大率を変更");
    EXPECT_LT(Window::ToolTips::getDuration(), 0);
    move(41, 20);
    EXPECT_FALSE(Window::ToolTips::isShown());
}

TEST_F(ZoomGaugeControlTest, BarsShowTheLitCountInTheStyleColours)
{
    const auto gauge = make(131, 10000);
    gauge->litCount = 10;
    for (const bool hovered : {false, true}) {
        gauge->hovered = hovered ? 1 : 0;
        const QImage shot = paintAndGrab(*gauge);
        QImage expected(shot.size(), QImage::Format_ARGB32);
        expected.fill(QColor::fromRgba(kUnderlay));
        {
            QPainter painter(&expected);
            painter.fillRect(QRect(10, 10, 131, 20), style("Background"));
            for (int i = 0; i < 26; ++i) {
                const QColor colour = hovered ? style(i < 10 ? "ZoomGaugeHover" : "ZoomGaugeOffHover")
                                              : style(i < 10 ? "ZoomGauge" : "ZoomGaugeOff");
                // Four of each five pixels, from y = 2 to 2 above the bottom.
                painter.fillRect(QRect(10 + i * 5, 12, 4, 16), colour);
            }
        }
        EXPECT_EQ(mismatches(shot, expected, QRect(0, 0, 160, 40)), 0) << "hovered " << hovered;
    }
}

}  // namespace

}  // namespace zoom_gauge_control_test
