/*
 * Holds two six-decimal number helpers to the C library: formatFixed6 must give the text that
 * printf's %f gives, and roundFixed6 must give the double which that text reads back to. Both
 * tests go through picked edge values and then 200000 generated ones from a fixed seed. The second
 * test takes formatFixed6's own text as its reference, so it relies on what the first one checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "script/LuaInstance.h"

namespace {

std::string printed(double value)
{
    // The longest finite double takes 317 characters in this form: a sign, 309 digits, the point
    // and six decimals.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

}  // namespace

TEST(PreludeNumber, WritesWhatPrintfWrites)
{
    // Ties of the seventh decimal that binary holds exactly round to even, as printf does.
    const double cases[] = {0.5,       0.0,        -0.0,      1.0 / 3.0, -2.5,       0.0078125,  0.0234375,
                            -0.0078125, 0.0000005, 0.0000015, 999999.9999995, 1e6, 1e7 + 0.25, 123456.789,
                            -1e-7,      4e-7,      HUGE_VAL,  -HUGE_VAL, 1e300,      2147483647.5, 5e-324};
    for (const double value : cases) {
        EXPECT_EQ(Plugin::formatFixed6(value), printed(value)) << value;
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-2e6, 2e6);
    std::uniform_int_distribution<int> steps(-2000000, 2000000);
    for (int i = 0; i < 200000; ++i) {
        // An odd multiple of 1/128 has seven decimals and ends in 5, as 1/128 = 0.0078125 does, so
        // odd steps give exact ties that the wide values would hardly ever hit.
        const double value = i % 2 == 0 ? wide(random) : steps(random) / 128.0;
        ASSERT_EQ(Plugin::formatFixed6(value), printed(value)) << value;
    }
}

TEST(PreludeNumber, ValuesAreTheWrittenTextReadBack)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> wide(-2e6, 2e6);
    std::uniform_int_distribution<int> steps(-2000000, 2000000);
    std::vector<double> values = {0.5,       0.0,       -0.0,           1.0 / 3.0, -2.5, 0.0078125, 0.0000005,
                                  0.0000015, -1e-7,     999999.9999995, 1e6,       1e7 + 0.25, 123456.789, 4e-7,
                                  HUGE_VAL,  -HUGE_VAL, 5e-324,         0.1,       -0.7, 2.675,    1e-300,
                                  42.0,      -3.0,      999999.0,       -999999.0, 1.0,  -1.0};
    for (int i = 0; i < 200000; ++i) {
        values.push_back(i % 2 == 0 ? wide(random) : steps(random) / 128.0);
    }
    for (const double value : values) {
        const double read = std::strtod(Plugin::formatFixed6(value).c_str(), nullptr);
        const double rounded = Plugin::roundFixed6(value);
        // Bit for bit, so the sign of a zero counts too.
        ASSERT_EQ(std::signbit(rounded), std::signbit(read)) << value;
        ASSERT_EQ(rounded, read) << value;
    }
    // NaN equals nothing, itself included, so it can't go through the comparisons above.
    EXPECT_TRUE(std::isnan(Plugin::roundFixed6(std::nan(""))));
}
