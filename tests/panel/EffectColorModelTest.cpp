/*
 * Checks the colour state and the geometry of a picker in which a hue ring surrounds a saturation
 * and value square. The state holds an RGB colour beside cached hue, saturation and value:
 * setColor updates the cache from a colour, applyCache the colour from the cache. The geometry
 * comes from layout, and its buildImage, hoverPartAt and pickAt then work from those measures,
 * with pickAt writing into a state. Most tests walk a table of cases, and the RGB and HSV
 * conversions are compared with the output of a Python script.
 */
#include "panel/tool/EffectColorModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "TextReference.h"

namespace effect_color_model_test {

namespace {

using Component::EffectColorCircleGeometry;
using Component::EffectColorState;

// Both caches are in the order hue, saturation, value.
struct SetColorCase {
    const char* what;
    Media::ColorF before;
    std::array<float, 3> cacheBefore;
    Media::ColorF input;
    Media::ColorF after;
    std::array<float, 3> cacheAfter;
};

TEST(EffectColorModelTest, SetColorKeepsTheCacheWhereTheColourCannotTellIt)
{
    // The starting caches deliberately disagree with their colours, so a cache recomputed without
    // need shows up. In the first case 0.999 * 255 = 254.7 and 0.001 * 255 = 0.26 round to the
    // bytes already held, so neither colour nor cache may move. Black has no hue or saturation of
    // its own and grey no hue; losing the cached ones would make the picker's marks jump. Blue
    // defines all three: 240 / 360 = 2/3.
    const SetColorCase cases[] = {
        {"same bytes", {1, 0, 0, 1}, {0.5f, 0.3f, 0.2f}, {0.999f, 0.001f, 0, 1}, {1, 0, 0, 1}, {0.5f, 0.3f, 0.2f}},
        {"black keeps hue and saturation", {0.5f, 0.2f, 0.2f, 1}, {0.3f, 0.7f, 0.5f}, {0, 0, 0, 1}, {0, 0, 0, 1},
         {0.3f, 0.7f, 0.0f}},
        {"grey keeps the hue", {0.5f, 0.2f, 0.2f, 1}, {0.3f, 0.7f, 0.5f}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1},
         {0.3f, 0.0f, 0.5f}},
        {"a colour sets all three", {0, 0, 0, 1}, {0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}, {2.0f / 3.0f, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EffectColorState state;
        state.current = c.before;
        state.hue = c.cacheBefore[0];
        state.saturation = c.cacheBefore[1];
        state.value = c.cacheBefore[2];
        state.setColor(c.input);
        // Compared exactly: in the first case the stored 1 must stay and not become the input's
        // 0.999.
        EXPECT_EQ(state.current.r, c.after.r);
        EXPECT_EQ(state.current.g, c.after.g);
        EXPECT_EQ(state.current.b, c.after.b);
        EXPECT_FLOAT_EQ(state.hue, c.cacheAfter[0]);
        EXPECT_FLOAT_EQ(state.saturation, c.cacheAfter[1]);
        EXPECT_FLOAT_EQ(state.value, c.cacheAfter[2]);
    }
}

TEST(EffectColorModelTest, AFullTurnOfHueIsRed)
{
    EffectColorState state;
    state.hue = 1.0f;
    state.saturation = 1.0f;
    state.value = 1.0f;
    // Hue 1 must wrap to the same red as hue 0, while the cache keeps 1 and is not folded back to
    // 0.
    state.applyCache();
    EXPECT_FLOAT_EQ(state.current.r, 1.0f);
    EXPECT_FLOAT_EQ(state.current.g, 0.0f);
    EXPECT_FLOAT_EQ(state.current.b, 0.0f);
    EXPECT_FLOAT_EQ(state.hue, 1.0f);
}

TEST(EffectColorModelTest, ConversionsMatchPythonsColorsys)
{
    // Each line read holds a kind, three inputs and the three expected results.
    const auto lines = TextReference::runScript("tests/panel/colorsys_sample.py", "83 400");
    ASSERT_EQ(lines.size(), 800u);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string kind;
        double a = 0, b = 0, c = 0, x = 0, y = 0, z = 0;
        in >> kind >> a >> b >> c >> x >> y >> z;
        // A line that fails to parse would otherwise be compared as zeros.
        ASSERT_TRUE(in);
        if (kind == "rgb") {
            const Media::HSVF hsv = Media::convertRgbToHsv(Media::RGBF{float(a), float(b), float(c)});
            // Hue is circular, so the shorter way round counts: 0.9999999 against 0 differs by
            // 1e-7, not by nearly 1.
            const double turn = std::fabs(hsv.h - x);
            EXPECT_LE(std::min(turn, 1.0 - turn), 1e-6);
            EXPECT_NEAR(hsv.s, y, 1e-6);
            EXPECT_NEAR(hsv.v, z, 1e-6);
        } else {
            const Media::ColorF rgb = Media::convertHsvToRgb(Media::HSVF{float(a), float(b), float(c)});
            EXPECT_NEAR(rgb.r, x, 1e-6);
            EXPECT_NEAR(rgb.g, y, 1e-6);
            EXPECT_NEAR(rgb.b, z, 1e-6);
        }
    }
}

struct LayoutCase {
    std::int32_t width, height;
    std::int32_t c, t, side, off, left, top;
};

TEST(EffectColorModelTest, LayoutPlacesRingAndSquare)
{
    // The circle is the shorter side less 2, centred: 50x40 gives 38, and the 12 pixels left of
    // the width put it at 6. The square is centred in the circle, rounded down: (38 - 17) / 2
    // gives 10.
    const LayoutCase cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 0, 0, 0, 0, 0, 0},
        // A square of side 1 would divide by zero: no square, no circle.
        {12, 12, 0, 0, 0, 0, 6, 6},
        {13, 13, 11, 1, 2, 4, 1, 1},
        {50, 40, 38, 4, 17, 10, 6, 1},
        {102, 102, 100, 12, 49, 25, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const auto g = EffectColorCircleGeometry::layout(c.width, c.height);
        EXPECT_EQ(g.c, c.c);
        EXPECT_EQ(g.t, c.t);
        EXPECT_EQ(g.side, c.side);
        EXPECT_EQ(g.off, c.off);
        EXPECT_EQ(g.left, c.left);
        EXPECT_EQ(g.top, c.top);
    }
}

// Row and column count from the circle's own corner, not the control's, and the channels are
// premultiplied by alpha.
struct PixelCase {
    std::int32_t base;
    float hue;
    std::int32_t row, column;
    std::array<int, 4> rgba;
};

TEST(EffectColorModelTest, ImageHoldsTheRingAndTheSquare)
{
    const auto g = EffectColorCircleGeometry::layout(102, 102);
    // The circle's centre is (50, 50), and the ring covers radii 38 to 50. Row 26, column 80 lies
    // 30 across and 24 up, at distance 38.42, so its alpha is 0.42 * 255 = 107 and no channel
    // exceeds that. The square covers 25 to 73, saturation growing rightwards and value falling
    // downwards. The hue argument colours only the square; the ring depends on the base angle.
    const PixelCase cases[] = {
        // Straight up shows the base angle's hue; a quarter turn clockwise adds 90 degrees.
        {0, 0.0f, 5, 50, {255, 0, 0, 255}},
        {60, 0.0f, 5, 50, {255, 255, 0, 255}},
        {360, 0.0f, 5, 50, {255, 0, 0, 255}},
        {0, 0.0f, 50, 95, {128, 255, 0, 255}},
        {60, 0.0f, 50, 95, {0, 255, 127, 255}},
        // The inner edge: alpha and premultiplied channels.
        {60, 0.0f, 26, 80, {15, 107, 0, 107}},
        {0, 0.0f, 26, 80, {107, 91, 0, 107}},
        {60, 0.0f, 0, 50, {0, 0, 0, 0}},
        // Between the ring and the square.
        {60, 0.0f, 50, 80, {0, 0, 0, 0}},
        // The square's corners: white, the full hue, black, black.
        {60, 1.0f / 6.0f, 25, 25, {255, 255, 255, 255}},
        {60, 1.0f / 6.0f, 25, 73, {255, 255, 0, 255}},
        {60, 2.0f / 3.0f, 25, 73, {0, 0, 255, 255}},
        {60, 1.0f / 6.0f, 73, 25, {0, 0, 0, 255}},
        {60, 1.0f / 6.0f, 73, 73, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " hue " << c.hue << " at " << c.row << "," << c.column);
        const auto image = g.buildImage(c.hue, c.base);
        ASSERT_EQ(image.size(), 100u * 100u * 4u);
        const std::size_t at = (static_cast<std::size_t>(c.row) * 100 + c.column) * 4;
        EXPECT_EQ((std::array<int, 4>{image[at], image[at + 1], image[at + 2], image[at + 3]}), c.rgba);
    }
    // A layout without a circle yields no pixels at all.
    EXPECT_TRUE(EffectColorCircleGeometry::layout(12, 12).buildImage(0.0f, 60).empty());
}

// Here x and y are control coordinates, so they include the circle's left and top margin.
struct PickCase {
    const char* what;
    std::int32_t part, x, y, base;
    float hue, saturation, value;
};

TEST(EffectColorModelTest, PickAtSetsTheCacheAndTheColour)
{
    const auto g = EffectColorCircleGeometry::layout(102, 102);
    // With the margin of 1 the centre is (51, 51) and the square runs from 26 to 74. Right of the
    // centre is a quarter turn past the base: (60 + 90) / 360 = 5/12. The part is passed in, not
    // looked up from the position, so a point far outside the square still sets it, clamped to 0
    // to 1.
    const PickCase cases[] = {
        {"above the centre", 1, 51, 10, 60, 1.0f / 6.0f, 0.5f, 0.5f},
        {"right of the centre", 1, 90, 51, 60, 5.0f / 12.0f, 0.5f, 0.5f},
        {"above, base 0", 1, 51, 10, 0, 0.0f, 0.5f, 0.5f},
        {"the centre keeps the hue", 1, 51, 51, 60, 0.25f, 0.5f, 0.5f},
        {"square top left", 2, 26, 26, 60, 0.25f, 0.0f, 1.0f},
        {"square bottom right", 2, 74, 74, 60, 0.25f, 1.0f, 0.0f},
        {"beyond the square clamps", 2, 200, -50, 60, 0.25f, 1.0f, 1.0f},
        {"before the square clamps", 2, -5, 300, 60, 0.25f, 0.0f, 0.0f},
        {"no part", 0, 74, 74, 60, 0.25f, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EffectColorState state;
        state.hue = 0.25f;
        state.saturation = 0.5f;
        state.value = 0.5f;
        g.pickAt(c.part, c.x, c.y, c.base, state);
        EXPECT_NEAR(state.hue, c.hue, 1e-6);
        EXPECT_FLOAT_EQ(state.saturation, c.saturation);
        EXPECT_FLOAT_EQ(state.value, c.value);
        const Media::ColorF want = Media::convertHsvToRgb(Media::HSVF{state.hue, state.saturation, state.value});
        // The centre has no angle, so that pick, like one with no part, leaves the colour
        // untouched as well as the cache. The cached values would give a red of 0.375, so the 0
        // expected below proves that nothing was applied.
        if (c.part != 0 && !(c.x == 51 && c.y == 51)) {
            EXPECT_EQ(state.current.r, want.r);
            EXPECT_EQ(state.current.g, want.g);
            EXPECT_EQ(state.current.b, want.b);
        } else {
            EXPECT_EQ(state.current.r, 0.0f);
        }
    }
}

TEST(EffectColorModelTest, HoverGoesToTheNearerPartAndTiesToTheSquare)
{
    const auto g = EffectColorCircleGeometry::layout(102, 102);
    // Distances run to the square's right edge at 75 and the ring's inner radius of 38: x = 81 is
    // 6 from the square and, at radius 30, 8 from the ring. A point too far from both gets part 0,
    // as at x = 121, 20 beyond the ring.
    const struct {
        std::int32_t x, y, part;
    } cases[] = {
        {51, 51, 2},   // inside the square
        {81, 51, 2},   // square 6, ring 8
        {82, 51, 2},   // square 7, ring 7: the tie
        {83, 51, 1},   // square 8, ring 6
        {91, 51, 1},   // on the ring
        {51, 3, 1},    // the ring's top
        {121, 51, 0},  // far from both
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(g.hoverPartAt(c.x, c.y), c.part);
    }
}

TEST(EffectColorModelTest, ATinyControlNeitherDrawsNorPicks)
{
    // Size 12 is the largest here: its circle would have room, but its square would not.
    for (const std::int32_t size : {0, 1, 2, 12}) {
        SCOPED_TRACE(size);
        const auto g = EffectColorCircleGeometry::layout(size, size);
        EXPECT_EQ(g.c, 0);
        EXPECT_EQ(g.hoverPartAt(size / 2, size / 2), 0);
        EffectColorState state;
        state.hue = 0.25f;
        g.pickAt(2, size / 2, size / 2, 60, state);
        // At size 12 this point is away from the centre (6, 6), so the hue stays because there is
        // no circle, not because the angle is undefined.
        g.pickAt(1, 0, 0, 60, state);
        EXPECT_EQ(state.hue, 0.25f);
        EXPECT_EQ(state.saturation, 0.0f);
        EXPECT_EQ(state.value, 0.0f);
    }
}

}  // namespace

}  // namespace effect_color_model_test
