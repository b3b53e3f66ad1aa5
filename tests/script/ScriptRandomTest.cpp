/*
 * Checks the numbers behind the script random function, from seed to result. A run's layer,
 * sub-object and item give a base seed, an optional script seed changes it, generate() turns seed
 * and frame into 64 bits, and toRange() or toUnit() maps those bits to an integer or a fraction.
 * Fixed values and edge cases come first, then a comparison with a separate Python computation.
 */
#include "script/ScriptRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace Plugin::ScriptRandom;

TEST(ScriptRandomTest, DocumentedValues)
{
    // A negative seed replaces the run's seed, so the layer does not matter.
    for (const std::int32_t layer : {0, 1, 7}) {
        const std::int32_t seed = applySeed(baseSeed({layer, nullptr, nullptr, 0}), -10);
        EXPECT_EQ(toRange(1, 6, generate(seed, 5)), 4) << layer;
        // The expected fraction has eleven decimals, so the tolerance is half a unit of the last
        // one.
        EXPECT_NEAR(toUnit(generate(seed, 5)), 0.16183227929, 5e-12) << layer;
    }
}

TEST(ScriptRandomTest, SeedsOfRuns)
{
    const std::int32_t sub = 3;
    const std::int32_t item = 0x5A5A;
    // Layer 2 gives 2 * 1913 = 3826. A sub-object or an item then changes that base by exclusive
    // or.
    EXPECT_EQ(baseSeed({2, nullptr, nullptr, 0}), 3826);
    EXPECT_EQ(baseSeed({2, &sub, nullptr, 0}), 3826 ^ 2271);
    EXPECT_EQ(baseSeed({2, nullptr, &item, 0}), 3826 ^ 0x5A5A);
    // Large layers wrap at 32 bits.
    EXPECT_EQ(baseSeed({0x7FFFFFFF, nullptr, nullptr, 0}), static_cast<std::int32_t>(0x7FFFFFFFu * 1913u));
    // A positive script seed is added, 100 + 5, while a negative one replaces the base by its
    // magnitude, so -5 gives 5. Both steps wrap at 32 bits: INT32_MAX + 1 becomes INT32_MIN, and
    // INT32_MIN negated stays itself.
    EXPECT_EQ(applySeed(100, 5), 105);
    EXPECT_EQ(applySeed(100, -5), 5);
    EXPECT_EQ(applySeed(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(applySeed(100, INT32_MIN), INT32_MIN);
}

TEST(ScriptRandomTest, RangesInEitherOrder)
{
    for (std::int32_t frame = 0; frame < 200; ++frame) {
        const std::uint64_t y = generate(1913, frame);
        const std::int64_t value = toRange(1, 6, y);
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 6);
        // Swapped bounds must give the same number from the same bits, not just one in the same
        // range.
        EXPECT_EQ(toRange(6, 1, y), value);
        EXPECT_EQ(toRange(3, 3, y), 3);
        EXPECT_EQ(toRange(-5, -5, y), -5);
        const double unit = toUnit(y);
        EXPECT_GE(unit, 0.0);
        EXPECT_LT(unit, 1.0);
    }
    // The whole 64-bit range has no width; it must not divide by zero.
    const std::uint64_t y = generate(1, 1);
    // The count of values is 2^64, which is 0 in 64 bits, so the bits are added to the lower bound
    // with unsigned wrapping instead of being reduced.
    EXPECT_EQ(toRange(INT64_MIN, INT64_MAX, y), static_cast<std::int64_t>(static_cast<std::uint64_t>(INT64_MIN) + y));
    EXPECT_EQ(toRange(INT64_MAX, INT64_MIN, y), toRange(INT64_MIN, INT64_MAX, y));
}

// The Python reference computes the same numbers from the formula on its own.
TEST(ScriptRandomTest, MatchesTheReference)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    struct Case {
        std::int64_t a, b;
        const std::int64_t* seed;
        const std::int32_t* frame;
    };
    // The seeds include both 32-bit limits and one value wider than 32 bits; a null pointer in a
    // case means the script gave no seed or no frame.
    const std::int64_t seeds[] = {-10, 10, 0, -2147483648LL, 2147483647LL, 123456789012LL};
    const std::int32_t frames[] = {5, -1, 0, 2147483647};
    const Case cases[] = {
        {1, 6, &seeds[0], &frames[0]}, {6, 1, nullptr, nullptr},     {-100, 100, &seeds[1], nullptr},
        {0, 1, &seeds[2], &frames[1]}, {-7, 1000000, &seeds[3], &frames[3]},
        {5, 5, &seeds[4], &frames[2]}, {-1000000000000LL, 1000000000000LL, &seeds[5], nullptr},
    };
    const std::int32_t layer = 4;
    const std::int32_t subObject = 2;
    const std::int32_t contextFrame = 37;
    // The arguments are layer, sub-object, "-" for no item, and the context frame; each case
    // follows as a,b,seed,frame. The first one reads 1,6,-10,5.
    std::string command = std::string("/usr/bin/python3 ") + source + "/tests/script/script_random.py " +
                          std::to_string(layer) + " " + std::to_string(subObject) + " - " + std::to_string(contextFrame);
    const auto text = [](const auto* value) { return value == nullptr ? std::string("-") : std::to_string(*value); };
    for (const Case& c : cases) {
        command += " " + std::to_string(c.a) + "," + std::to_string(c.b) + "," + text(c.seed) + "," + text(c.frame);
    }
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        output += buffer;
    }
    // A nonzero exit status fails the test here, before the output is parsed.
    ASSERT_EQ(pclose(pipe), 0) << output;
    std::istringstream lines(output);
    for (const Case& c : cases) {
        std::int64_t expectedRange = 0;
        double expectedUnit = 0.0;
        ASSERT_TRUE(lines >> expectedRange >> expectedUnit) << output;
        std::int32_t seed = baseSeed({layer, &subObject, nullptr, contextFrame});
        if (c.seed != nullptr) {
            seed = applySeed(seed, *c.seed);
        }
        // A case without a frame uses the context's frame, 37.
        const std::int32_t frame = c.frame != nullptr ? *c.frame : contextFrame;
        const std::uint64_t y = generate(seed, frame);
        EXPECT_EQ(toRange(c.a, c.b, y), expectedRange) << c.a << " " << c.b;
        // Compared exactly, so the reference has to print enough digits for the same double to be
        // read back.
        EXPECT_EQ(toUnit(y), expectedUnit) << c.a << " " << c.b;
    }
}

}  // namespace
