/*
 * Checks that a buffer starts out null, keeps its memory for a smaller request and grows to
 * exactly the size of a larger one.
 */
#include "core/DataBuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(DataBufferTest, GrowsWithoutKeepingAndNeverShrinks)
{
    System::DataBuffer buffer;
    EXPECT_EQ(buffer.data, nullptr);
    buffer.allocMemory(100);
    EXPECT_EQ(buffer.size, 100u);
    EXPECT_EQ(buffer.capacity, 100u);
    const std::uint8_t* first = buffer.data;
    ASSERT_NE(first, nullptr);
    // 50 fits into the 100 held, so only size changes.
    buffer.allocMemory(50);
    EXPECT_EQ(buffer.data, first);
    EXPECT_EQ(buffer.size, 50u);
    EXPECT_EQ(buffer.capacity, 100u);
    buffer.allocMemory(200);
    EXPECT_EQ(buffer.size, 200u);
    EXPECT_EQ(buffer.capacity, 200u);
}

}  // namespace
