#include "core/SeededRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

TEST(SeededRandomTest, TheDocumentedDraw)
{
    // Seed 10 at frame 5 is a die's 4 and the unit number 0.16183227929.
    const std::uint64_t y = System::Math::seededRandom(10, 5);
    EXPECT_EQ(1 + y % 6, 4u);
    EXPECT_NEAR(static_cast<double>(y & 0xFFFFFFFFu) / 4294967296.0, 0.16183227929, 5e-12);
}

TEST(SeededRandomTest, EachSeedAndKeyDrawsItsOwnValue)
{
    std::set<std::uint64_t> seen;
    for (const std::int32_t seed : {0, 1, -1, 1913, INT32_MIN, INT32_MAX}) {
        for (const std::int32_t key : {0, 1, -1, 100, INT32_MIN, INT32_MAX}) {
            const std::uint64_t value = System::Math::seededRandom(seed, key);
            EXPECT_EQ(System::Math::seededRandom(seed, key), value);
            seen.insert(value);
        }
    }
    EXPECT_EQ(seen.size(), 36u);
    // Seed and key are not interchangeable.
    EXPECT_NE(System::Math::seededRandom(3, 7), System::Math::seededRandom(7, 3));
}

}  // namespace
