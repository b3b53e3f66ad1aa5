#include "core/AlignedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <utility>
#include <vector>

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

// Picture-sized blocks freed are handed to the next request of their size, latest first,
// a few at most; a request of another size never gets one. The sizes are odd so no other
// test's blocks are among them.
TEST(AlignedBufferTest, PictureBlocksComeAgainForTheirOwnSize)
{
    constexpr std::uint32_t kPicture = (2u << 20) + 96;
    std::vector<System::AlignedBuffer> freed(5);
    std::vector<std::uint8_t*> blocks;
    for (auto& buffer : freed) {
        buffer.allocMemory(kPicture);
        buffer.data[kPicture - 1] = 7;
        blocks.push_back(buffer.data);
    }
    for (auto& buffer : freed) {
        buffer.free();
    }

    System::AlignedBuffer other;
    other.allocMemory(kPicture + 32);
    EXPECT_EQ(std::set<std::uint8_t*>(blocks.begin(), blocks.end()).count(other.data), 0u)
        << "a kept block went to a request of another size";

    // The four latest come back, newest first; the oldest was handed back to the library.
    std::vector<System::AlignedBuffer> again(4);
    for (std::size_t i = 0; i < again.size(); ++i) {
        again[i].allocMemory(kPicture);
        EXPECT_EQ(again[i].data, blocks[blocks.size() - 1 - i]) << i;
        EXPECT_EQ(again[i].size, kPicture);
        EXPECT_TRUE(aligned(again[i].data));
    }

    // A block freed on one thread serves a request on another.
    std::uint8_t* moved = nullptr;
    std::thread([&] {
        System::AlignedBuffer made;
        made.allocMemory(kPicture);
        moved = made.data;
    }).join();
    System::AlignedBuffer taken;
    taken.allocMemory(kPicture);
    EXPECT_EQ(taken.data, moved);
}

}  // namespace
