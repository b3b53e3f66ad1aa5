/*
 * Exercises a name-keyed cache of GPU buffers whose limit is a number of pixels: reuse by name and
 * size, replacement, and eviction of the least recently used entry. The fixture sets up the
 * settings and the Direct3D service once for the suite, and each test then builds its own cache
 * with a capacity chosen to force or rule out eviction. Besides looking entries up, the tests read
 * the running total, which has to follow insertion, replacement and eviction.
 */
#include "render/ResourceCache.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/MediaTestSupport.h"
#include "media/ResourceBuffer.h"

namespace {

using Render::ResourceCache;

constexpr std::uint64_t kFullHd = 1920 * 1080;

class ResourceCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The settings come first and go last, so they exist for the whole life of the Direct3D
        // service.
        settings = new MediaTest::Settings();
        direct3D = new System::Singleton<Media::Direct3DService>();
    }
    static void TearDownTestSuite()
    {
        delete direct3D;
        delete settings;
    }
    static MediaTest::Settings* settings;
    static System::Singleton<Media::Direct3DService>* direct3D;
};
MediaTest::Settings* ResourceCacheTest::settings = nullptr;
System::Singleton<Media::Direct3DService>* ResourceCacheTest::direct3D = nullptr;

TEST_F(ResourceCacheTest, SameNameAndSizeGiveTheSameTextureAnotherSizeANewOne)
{
    // Room for ten full frames rules out eviction, so the drop from 2048 to 256 pixels below can
    // come only from replacing the entry.
    ResourceCache cache(10 * kFullHd);
    const auto first = cache.getOrCreate("tempbuffer", 64, 32);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 64u);
    EXPECT_EQ(first->height, 32u);
    EXPECT_EQ(first->format, Media::Direct3DService::Get().pixelFormat);
    EXPECT_EQ(cache.getOrCreate("tempbuffer", 64, 32), first);
    EXPECT_EQ(cache.getTotal(), 64u * 32u);

    const auto second = cache.getOrCreate("tempbuffer", 16, 16);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->width, 16u);
    EXPECT_EQ(cache.find("tempbuffer"), second);
    EXPECT_EQ(cache.getTotal(), 16u * 16u) << "only the new size counts";
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(ResourceCacheTest, CapacityZeroKeepsNothingFindable)
{
    ResourceCache cache(0);
    const auto made = cache.getOrCreate("cache:a", 8, 8);
    EXPECT_TRUE(made) << "the producer still holds what it asked for";
    EXPECT_FALSE(cache.find("cache:a"));
    // The last argument is the pixel count charged to the cache; even 16 is over a capacity of
    // zero.
    cache.insert("cache:b", std::make_shared<Media::ResourceBuffer>(4, 4), 16);
    EXPECT_FALSE(cache.find("cache:b"));
    EXPECT_EQ(cache.getTotal(), 0u);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(ResourceCacheTest, TheLeastRecentlyUsedGoesWhenAThirdFullFrameArrives)
{
    struct Case {
        const char* name;
        bool findFirstBeforeThird;
        const char* kept;
        const char* evicted;
    };
    const Case cases[] = {
        {"no find: the oldest goes", false, "b", "a"},
        {"a find moves the oldest to the front and saves it", true, "a", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceCache cache(2 * kFullHd);
        cache.getOrCreate("a", 1920, 1080);
        cache.getOrCreate("b", 1920, 1080);
        if (c.findFirstBeforeThird) {
            // A lookup counts as use: a moves ahead of b, which leaves b as the oldest.
            EXPECT_TRUE(cache.find("a"));
        }
        // Three frames exceed the limit of two; one eviction brings the total to exactly the
        // capacity, which is allowed.
        cache.getOrCreate("c", 1920, 1080);
        EXPECT_TRUE(cache.find("c"));
        EXPECT_TRUE(cache.find(c.kept));
        EXPECT_FALSE(cache.find(c.evicted));
        EXPECT_EQ(cache.getTotal(), 2 * kFullHd);
    }
}

TEST_F(ResourceCacheTest, NamesAreComparedByteForByte)
{
    ResourceCache cache(kFullHd);
    const auto lower = cache.getOrCreate("tempbuffer", 8, 8);
    const auto upper = cache.getOrCreate("TempBuffer", 8, 8);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(cache.find("tempbuffer"), lower);
    EXPECT_EQ(cache.find("TempBuffer"), upper);
    EXPECT_FALSE(cache.find("tempbuffer "));
}

TEST_F(ResourceCacheTest, InsertReplacesAnEntryOfTheSameNameAndItsPixels)
{
    // insert charges the count it is given, not the buffer's real size, so 4 × 4 buffers can stand
    // for 600 or 1001 pixels.
    ResourceCache cache(1000);
    auto own = std::make_shared<Media::ResourceBuffer>(4, 4);
    cache.insert("cache:x", own, 600);
    cache.insert("cache:y", std::make_shared<Media::ResourceBuffer>(4, 4), 300);
    EXPECT_EQ(cache.getTotal(), 900u);
    auto replacement = std::make_shared<Media::ResourceBuffer>(4, 4);
    cache.insert("cache:x", replacement, 500);
    EXPECT_EQ(cache.getTotal(), 800u) << "the old entry's pixels were subtracted";
    EXPECT_EQ(cache.find("cache:x"), replacement);
    // Over the capacity: the least recently used (y) goes, the newest stays.
    cache.insert("cache:z", std::make_shared<Media::ResourceBuffer>(4, 4), 400);
    // 500 + 300 + 400 = 1200 is over 1000; without y's 300 the total is 900.
    EXPECT_FALSE(cache.find("cache:y"));
    EXPECT_TRUE(cache.find("cache:x"));
    EXPECT_EQ(cache.getTotal(), 900u);
    // A buffer larger than the whole capacity is evicted at once, with everything older.
    cache.insert("cache:huge", std::make_shared<Media::ResourceBuffer>(4, 4), 1001);
    // Even with x and z gone, 1001 is still over 1000, so the new entry goes as well.
    EXPECT_FALSE(cache.find("cache:huge"));
    EXPECT_EQ(cache.getTotal(), 0u);
}

}  // namespace
