/*
 * Calls the arithmetic behind the script functions directly with C++ values, so no engine or state
 * is needed. The tables fix the edge behaviour: which bits are kept, how shift counts wrap, where
 * colours are rounded and clamped, and how an object's length is counted.
 */
#include "script/ScriptGlobalMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace Plugin::ScriptGlobalMath;

TEST(ScriptGlobalMathTest, BitOperationsKeepTheLow32Bits)
{
    struct Case {
        const char* name;
        std::int64_t a, b;
        std::uint32_t orValue, andValue, xorValue;
    };
    // The inputs are 64 bits wide and only their low halves count. In the case above 32 bits those
    // are 1 and 2, so OR and XOR give 3 and AND gives 0.
    const Case cases[] = {
        {"small", 255, 15, 255, 15, 240},
        {"xor", 5, 3, 7, 1, 6},
        {"minus one", -1, 0, 4294967295u, 0, 4294967295u},
        {"above 32 bits", 0x1'0000'0001LL, 0x2'0000'0002LL, 3, 0, 3},
        {"negative", -2, 1, 4294967295u, 0, 4294967295u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bitOr(c.a, c.b), c.orValue) << c.name;
        EXPECT_EQ(bitAnd(c.a, c.b), c.andValue) << c.name;
        EXPECT_EQ(bitXor(c.a, c.b), c.xorValue) << c.name;
    }
}

TEST(ScriptGlobalMathTest, ShiftIsSigned32Bit)
{
    struct Case {
        std::int64_t a, n;
        std::int32_t expected;
    };
    // Left and right counts follow different rules. If right counts wrapped as well, -100 would
    // shift by 4 and leave 0x07FFFFFF instead of 0. INT32_MIN is included because its negation
    // does not fit in 32 bits.
    const Case cases[] = {
        {1, 4, 16},
        {-16, -2, -4},
        {1, 31, INT32_MIN},
        {1, 32, 1},          // left counts wrap at 32
        {1, 33, 2},
        {-1, -40, -1},       // right counts of 32 and more leave the sign
        {0x7FFFFFFF, -63, 0},
        {0x7FFFFFFF, -100, 0},
        {0x1'0000'0003LL, 0, 3},
        {3, 0x1'0000'0001LL, 6},  // the count is taken as 32 bits too
        {5, INT32_MIN, 0},
        {-5, INT32_MIN, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shift(c.a, c.n), c.expected) << c.a << " " << c.n;
    }
}

TEST(ScriptGlobalMathTest, ColoursSplitPackAndBlend)
{
    const Channels split = splitColor((18 << 16) | (52 << 8) | 86);
    EXPECT_EQ(split.r, 18);
    EXPECT_EQ(split.g, 52);
    EXPECT_EQ(split.b, 86);
    // Bits above the 24 colour bits are dropped, so red is 0x12 in spite of the 0x7F in front.
    const Channels high = splitColor(0x7F123456LL);
    EXPECT_EQ(high.r, 0x12);
    EXPECT_EQ(packColor({300, -5, 128}), (255 << 16) | 128);
    EXPECT_EQ(packColor({1, 2, 3}), 0x010203);

    struct Case {
        double t;
        std::int32_t expected;
    };
    const Channels from{0, 100, 255};
    const Channels to{255, 0, 0};
    // t is not limited; the channels are. At -1 green is 100 + 100 = 200, or 0xC8, while red falls
    // to -255 and becomes 0, and blue rises to 510 and becomes 255. A t that is not a number gives
    // black.
    const Case cases[] = {
        {0.0, 0x0064FF},
        {1.0, 0xFF0000},
        {0.5, 0x803280},   // 127.5 and 50 rounded half away from zero
        {2.0, 0xFF0000},   // past the end: clamped
        {-1.0, 0x00C8FF},
        {std::nan(""), 0x000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blendColor(from, to, c.t), c.expected) << c.t;
    }
}

TEST(ScriptGlobalMathTest, HsvBothWays)
{
    EXPECT_EQ(colorOfHsv({0.0, 100.0, 100.0}), 0xFF0000);
    EXPECT_EQ(colorOfHsv({120.0, 100.0, 100.0}), 0x00FF00);
    // Hue is in degrees, saturation and value in percent. Half of 255 is 127.5, which rounds up to
    // 0x80.
    EXPECT_EQ(colorOfHsv({240.0, 100.0, 50.0}), 0x000080);
    EXPECT_EQ(colorOfHsv({0.0, 0.0, 100.0}), 0xFFFFFF);

    const Hsv white = hsvOfColor(0xFFFFFF);
    EXPECT_DOUBLE_EQ(white.v, 100.0);
    EXPECT_DOUBLE_EQ(white.s, 0.0);
    const Hsv green = hsvOfColor(0x00FF00);
    // The hue gets a tolerance, unlike saturation and value, because it need not come out as
    // exactly 120.
    EXPECT_NEAR(green.h, 120.0, 1e-4);
    EXPECT_DOUBLE_EQ(green.s, 100.0);

    // Hue moves through yellow and green, not the short way through magenta.
    EXPECT_EQ(blendHsv({0.0, 100.0, 100.0}, {240.0, 100.0, 100.0}, 0.5), 0x00FF00);
    EXPECT_EQ(blendHsv({0.0, 100.0, 100.0}, {240.0, 100.0, 100.0}, 0.0), 0xFF0000);
}

TEST(ScriptGlobalMathTest, ObjectProgressCountsTheLastFrame)
{
    EXPECT_DOUBLE_EQ(objectProgress(10.0, 10, 19), 0.0);
    // Frames 10 to 19 count as ten, so 15 is 5 / 10. The start of the last frame gives 0.9, and 1
    // is reached only at its end.
    EXPECT_DOUBLE_EQ(objectProgress(15.0, 10, 19), 0.5);
    EXPECT_DOUBLE_EQ(objectProgress(17.5, 10, 19), 0.75);
}

TEST(ScriptGlobalMathTest, RotationTurnsFromXTowardsY)
{
    // Four x, y pairs. A quarter turn takes (1, 0) to (0, 1) and (0, 1) to (-1, 0), so each point
    // lands on the next one.
    const std::array<double, 8> points{1, 0, 0, 1, -1, 0, 0, -1};
    const std::array<double, 8> quarter = rotatePoints(points, 1.0, 90.0);
    const std::array<double, 8> expected{0, 1, -1, 0, 0, -1, 1, 0};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(quarter[i], expected[i], 1e-6) << i;
        // Single precision: each result is a float value.
        EXPECT_EQ(quarter[i], static_cast<double>(static_cast<float>(quarter[i]))) << i;
    }
    const std::array<double, 8> scaled = rotatePoints({3, 4, 0, 0, 0, 0, 0, 0}, 2.0, 0.0);
    EXPECT_DOUBLE_EQ(scaled[0], 6.0);
    EXPECT_DOUBLE_EQ(scaled[1], 8.0);
}

}  // namespace
