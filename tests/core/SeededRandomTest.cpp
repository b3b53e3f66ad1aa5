/*
 * Checks a random draw that depends only on a seed and a key, first as a whole and then as its
 * steps randomSeed, randomNext and randomUnit. The steps are compared with the output of a Python
 * script, which is read back in the same order in which the arguments were written.
 */
#include "core/SeededRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "tests/effect/PythonReference.h"

namespace {

TEST(SeededRandomTest, TheDocumentedDraw)
{
    // Seed 10 at frame 5 is a die's 4 and the unit number 0.16183227929.
    const std::uint64_t y = System::Math::seededRandom(10, 5);
    // The remainder is 3 here; adding 1 moves the range 0 to 5 onto the faces 1 to 6.
    EXPECT_EQ(1 + y % 6, 4u);
    // The low 32 bits divided by 2^32 give a number from 0 up to but not including 1. The
    // tolerance is half a unit of the eleventh decimal, the last one written.
    EXPECT_NEAR(static_cast<double>(y & 0xFFFFFFFFu) / 4294967296.0, 0.16183227929, 5e-12);
}

TEST(SeededRandomTest, EachSeedAndKeyDrawsItsOwnValue)
{
    std::set<std::uint64_t> seen;
    for (const std::int32_t seed : {0, 1, -1, 1913, INT32_MIN, INT32_MAX}) {
        for (const std::int32_t key : {0, 1, -1, 100, INT32_MIN, INT32_MAX}) {
            const std::uint64_t value = System::Math::seededRandom(seed, key);
            // A second call must repeat the value, so no state may be kept between draws.
            EXPECT_EQ(System::Math::seededRandom(seed, key), value);
            seen.insert(value);
        }
    }
    // Six seeds times six keys make 36 draws, and a set drops duplicates, so a smaller size would
    // mean that two pairs collided.
    EXPECT_EQ(seen.size(), 36u);
    // Seed and key are not interchangeable.
    EXPECT_NE(System::Math::seededRandom(3, 7), System::Math::seededRandom(7, 3));
}

// tests/core/seeded_random.py: the three steps written apart. Negative seeds and keys widen with
// their sign; every product and sum wraps around 64 bits.
TEST(SeededRandomTest, ThreeStepsMatchTheReference)
{
    using System::Math::randomNext;
    using System::Math::randomSeed;
    using System::Math::randomUnit;
    const std::int64_t pairs[][2] = {
        {0, 0},           {1, 0},         {0, 1},          {-1, 0},       {0, -1},        {-1, -1},
        {1913, -7},       {-135829, 97553}, {INT32_MIN, 0}, {0, INT32_MIN}, {INT32_MIN, INT32_MAX},
        {INT32_MAX, INT32_MIN},
    };
    constexpr int kCount = 4;
    // Builds a text such as "4 0,0 1,0 ... unit 0 1 ...": the number of steps, the pairs, then the
    // raw values for randomUnit.
    std::string arguments = std::to_string(kCount);
    for (const auto& pair : pairs) {
        arguments += " " + std::to_string(pair[0]) + "," + std::to_string(pair[1]);
    }
    // Around the modulus of randomUnit: 2^32 is the largest remainder and gives 1 exactly.
    const std::uint64_t raw[] = {0u,          1u,          0xFFFFFFFFu, 0x100000000u, 0x100000001u,
                                 0x100000002u, 0x1FFFFFFFFu, UINT64_MAX,  UINT64_MAX - 1};
    arguments += " unit";
    for (const std::uint64_t x : raw) {
        arguments += " " + std::to_string(x);
    }
    const std::string output = TestSupport::pythonOutput(std::getenv("QV_SOURCE_DIR"), "../core/seeded_random.py",
                                                         arguments);
    ASSERT_FALSE(output.empty()) << "seeded_random.py failed";
    std::istringstream lines(output);
    for (const auto& pair : pairs) {
        SCOPED_TRACE(::testing::Message() << "k " << pair[0] << ", n " << pair[1]);
        std::uint64_t want = 0;
        lines >> want;
        // x is carried from step to step, so a wrong value also spoils the steps after it; the
        // first mismatch reported is the one to look at.
        std::uint64_t x = randomSeed(pair[0], pair[1]);
        EXPECT_EQ(x, want) << "randomSeed";
        for (int i = 0; i < kCount; ++i) {
            double unit = 0.0;
            lines >> want >> unit;
            x = randomNext(x);
            EXPECT_EQ(x, want) << "randomNext " << i;
            // Widening a float to double is exact, so the two can be compared without a tolerance.
            EXPECT_EQ(static_cast<double>(randomUnit(x)), unit) << "randomUnit " << i;
        }
    }
    for (const std::uint64_t x : raw) {
        double unit = 0.0;
        lines >> unit;
        EXPECT_EQ(static_cast<double>(randomUnit(x)), unit) << x;
        EXPECT_GE(randomUnit(x), 0.0f) << x;
        // The upper end is included, unlike in the division by 2^32 above: the remainder is taken
        // by 2^32 + 1, so 0x100000000 gives 1 and 0x100000001 gives 0.
        EXPECT_LE(randomUnit(x), 1.0f) << x;
    }
    // A stream that failed once stays failed, so this one check catches output that was too short
    // or malformed at any point above.
    ASSERT_FALSE(lines.fail());
    EXPECT_EQ(randomUnit(0x100000000u), 1.0f);
    // Ties the whole to its parts: a draw is the seed step followed by a single randomNext.
    EXPECT_EQ(System::Math::seededRandom(-5, 9), randomNext(randomSeed(-5, 9)));
}

}  // namespace
