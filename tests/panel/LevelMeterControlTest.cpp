#include "panel/preview/LevelMeterControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ServiceWidgetFixture.h"
#include "core/Text.h"
#include "panel/preview/TimeCounterControl.h"
#include "window/widget/LayoutControl.h"

namespace {

using Component::LevelMeterControl;
using ServiceWidgetTest::ServiceWidgetFixture;

class LevelMeterControlTest : public ServiceWidgetFixture {
public:
    // Without a player the thresholds are the defaults, -20 and -3 dB.
    std::unique_ptr<LevelMeterControl> make(std::int32_t width, std::int32_t height)
    {
        return std::make_unique<LevelMeterControl>(nullptr, &list(), 0, 0, width, height);
    }
    // The colour of the bar at x, a number of pixels up from the bottom of a meter of that height.
    static QColor at(const QImage& shown, int x, int height, int up) { return QColor(shown.pixel(x, height - 1 - up)); }
};

TEST_F(LevelMeterControlTest, LayoutFollowsTheSize)
{
    struct Case {
        std::int32_t width, height;
        std::int32_t barWidth, leftX, rightX, holdThickness, barLength, yellowFrom, redFrom;
    };
    const std::vector<Case> cases = {
        {12, 300, 3, 2, 7, 3, 300, 200, 285},
        {7, 300, 1, 2, 5, 3, 300, 200, 285},
        {24, 1000, 9, 2, 13, 5, 1000, 667, 950},
        {24, 700, 9, 2, 13, 3, 700, 467, 665},
        {24, 1, 9, 2, 13, 3, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const auto meter = make(c.width, c.height);
        EXPECT_EQ(meter->barWidth, c.barWidth) << c.width << "x" << c.height;
        EXPECT_EQ(meter->leftX, c.leftX) << c.width << "x" << c.height;
        EXPECT_EQ(meter->rightX, c.rightX) << c.width << "x" << c.height;
        EXPECT_EQ(meter->holdThickness, c.holdThickness) << c.width << "x" << c.height;
        EXPECT_EQ(meter->barLength, c.barLength) << c.width << "x" << c.height;
        EXPECT_EQ(meter->yellowFrom, c.yellowFrom) << c.width << "x" << c.height;
        EXPECT_EQ(meter->redFrom, c.redFrom) << c.width << "x" << c.height;
    }
    // Positions clamp to the scale and round to the nearest pixel.
    const auto meter = make(24, 300);
    EXPECT_EQ(meter->position(-60.0f), 0);
    EXPECT_EQ(meter->position(-70.0f), 0);
    EXPECT_EQ(meter->position(0.0f), 300);
    EXPECT_EQ(meter->position(12.0f), 300);
    EXPECT_EQ(meter->position(-6.02f), 270);
    EXPECT_EQ(meter->position(-30.0f), 150);
}

TEST_F(LevelMeterControlTest, BarsLightUpToThePeakWithTheirBands)
{
    const QColor background = style("Background");
    const QColor litGreen = style("LevelMeterGreen");
    const QColor litYellow = style("LevelMeterYellow");
    constexpr int kHeight = 300;
    const auto meter = make(12, kHeight);

    // Ticks lie every 25 pixels; the rows below avoid them.
    // All at -60: every zone unlit, and the held-peak band at 0 has no height.
    QImage shown = paintAndGrab(*meter);
    for (const int up : {0, 1, 110, 199, 210, 240, 290, 299}) {
        EXPECT_NE(at(shown, 3, kHeight, up), litGreen) << up;
        EXPECT_NE(at(shown, 3, kHeight, up), litYellow) << up;
        EXPECT_NE(at(shown, 3, kHeight, up), background) << up;
    }
    const QColor unlitGreen = at(shown, 3, kHeight, 110);
    const QColor unlitYellow = at(shown, 3, kHeight, 240);
    EXPECT_NE(unlitGreen, unlitYellow);

    // A peak exactly at the yellow threshold: the green zone lit to its top (position 200,
    // pixels 0 … 199), the yellow zone unlit but for the held-peak band at 200, whose zone is
    // yellow: pixels 197 … 199 in lit yellow.
    meter->levels = {-20, -40, -20, -40, -60, -60, -60, -60};
    shown = paintAndGrab(*meter);
    EXPECT_EQ(at(shown, 3, kHeight, 160), litGreen);
    EXPECT_EQ(at(shown, 3, kHeight, 196), litGreen);
    for (const int up : {197, 199}) {
        EXPECT_EQ(at(shown, 3, kHeight, up), litYellow) << up;
    }
    EXPECT_EQ(at(shown, 3, kHeight, 201), unlitYellow);
    EXPECT_EQ(at(shown, 3, kHeight, 230), unlitYellow);
    // The RMS band: -40 dB is position 100, pixels 97 … 99 in the background.
    EXPECT_EQ(at(shown, 3, kHeight, 98), background);
    EXPECT_EQ(at(shown, 3, kHeight, 96), litGreen);
    // A tick every 5 dB: -25 dB is position 175.
    EXPECT_EQ(at(shown, 3, kHeight, 175), background);
    // The right bar (x 7 … 9) shows its own channel, all unlit.
    EXPECT_EQ(at(shown, 8, kHeight, 160), unlitGreen);
    // The gaps between and beside the bars stay background.
    for (const int x : {0, 1, 5, 6, 10, 11}) {
        EXPECT_EQ(at(shown, x, kHeight, 160), background) << x;
    }

    // Reset puts every level back to -60.
    meter->reset();
    for (const float level : meter->levels) {
        EXPECT_EQ(level, -60.0f);
    }
}

TEST_F(LevelMeterControlTest, TimeCounterTextAndWidth)
{
    struct Case {
        double seconds;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {-1.005, L"-00:00:01.00"}, {3725.5, L"01:02:05.50"}, {0.0, L"00:00:00.00"}, {1.5, L"00:00:01.50"}};
    for (const Case& c : cases) {
        EXPECT_EQ(System::formatTimeCentiseconds(c.seconds), c.text) << c.seconds;
    }
    Control::LayoutControl bar(&list(), 0, 0, 200, 30);
    Component::TimeCounterControl counter(&bar, 0, 0, 0);
    EXPECT_EQ(counter.fullRect.width, Component::TimeCounterControl::measureWidth());
    EXPECT_GT(counter.fullRect.width, 2);
    EXPECT_EQ(counter.fullRect.height, 30);
    // The text is drawn in the middle: some text pixels, none at the edges.
    counter.timeSource = [] { return 3725.5; };
    const QImage shown = paintAndGrab(counter);
    const QRect text = boxOf(shown, QRect(0, 0, counter.fullRect.width, 30), style("Text"), 60);
    ASSERT_FALSE(text.isNull());
    EXPECT_GT(text.left(), 0);
    EXPECT_LT(text.right(), counter.fullRect.width - 1);
}

}  // namespace
