#include "core/AlignedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

bool aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

TEST(AlignedBufferTest, GrowsAlignedNeverShrinksAndAlwaysSetsSize)
{
    System::AlignedBuffer buffer;
    EXPECT_EQ(buffer.data, nullptr);
    buffer.allocMemory(64);
    std::uint8_t* first = buffer.data;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(aligned(first));
    EXPECT_EQ(buffer.capacity, 64u);
    EXPECT_EQ(buffer.size, 64u);
    buffer.allocMemory(32);
    EXPECT_EQ(buffer.data, first);
    EXPECT_EQ(buffer.capacity, 64u);
    EXPECT_EQ(buffer.size, 32u);
    buffer.allocMemory(1024);
    EXPECT_TRUE(aligned(buffer.data));
    EXPECT_EQ(buffer.capacity, 1024u);
    EXPECT_EQ(buffer.size, 1024u);
    // Every byte of the block is writable.
    for (std::uint32_t i = 0; i < buffer.capacity; ++i) {
        buffer.data[i] = static_cast<std::uint8_t>(i);
    }
}

TEST(AlignedBufferTest, OddSizesStillAllocateAWholeAlignedBlock)
{
    System::AlignedBuffer buffer;
    buffer.allocMemory(33);
    EXPECT_TRUE(aligned(buffer.data));
    EXPECT_EQ(buffer.size, 33u);
    buffer.allocMemory(0);
    EXPECT_EQ(buffer.size, 0u);
    EXPECT_NE(buffer.data, nullptr);
}

TEST(AlignedBufferTest, MovingHandsTheBlockOver)
{
    System::AlignedBuffer a;
    a.allocMemory(96);
    std::uint8_t* block = a.data;
    System::AlignedBuffer b(std::move(a));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0u);
    EXPECT_EQ(b.data, block);
    EXPECT_EQ(b.size, 96u);
    System::AlignedBuffer c;
    c.allocMemory(32);
    c = std::move(b);
    EXPECT_EQ(c.data, block);
    EXPECT_EQ(b.data, nullptr);
    c.free();
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.size, 0u);
}

}  // namespace
