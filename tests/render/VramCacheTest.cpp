/*
 * Checks how the texture cache counts the bytes of a frame, when it reuses stored textures and how
 * it keeps work textures. A hook stands in for decoding and returns a picture of one size for any
 * path, so no files are needed, but uploads and read-backs really run. Each rollFrame turns the
 * current byte count into the previous one, and that previous count decides whether the store is
 * used in the new frame.
 */
#include "render/VramCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/ScopedHooks.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ShaderTestSupport.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"

namespace vram_cache_test {

namespace {

// Every file is a 256 x 128 picture: 256 KiB of texture.
constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 128;
// 256 * 128 * 8 = 262,144 bytes. The cast comes first so that the whole product is computed in 64
// bits.
constexpr std::uint64_t kTextureBytes = std::uint64_t(kWidth) * kHeight * 8;

// Member order matters. Destruction runs backwards, so vram goes before the image cache it was
// built on, and both go before the hooks and the counter that the hook writes to.
class VramCacheTest : public testing::Test {
protected:
    VramCacheTest()
    {
        hooks->readVideo = [this](const std::wstring&, std::int32_t) {
            // Counts decodes, not requests: a request served from the image cache leaves it
            // unchanged.
            ++reads;
            return Media::ImageBuffer::makeShared(87, kWidth, kHeight, 0);
        };
    }

    // Settings, GPU and the built-in shaders that uploads convert through, before the caches.
    Resource::ShaderResources& shaders = ShaderTest::shared();
    System::ScopedHooks<Cache::MediaCacheHooks> hooks{Cache::mediaCacheHooks()};
    std::atomic<int> reads{0};
    std::unique_ptr<Cache::ImageCache> imageHolder = std::make_unique<Cache::ImageCache>();
    Cache::ImageCache& images = *imageHolder;
    Cache::VramCache vram{images};
};

// A frame that needed more texture bytes than the budget makes the next frame
// take fresh textures; a frame within the budget turns the store back on.
TEST_F(VramCacheTest, AnOverBudgetFrameTurnsCachingOffForTheNextFrame)
{
    vram.setCacheSize(1);
    vram.rollFrame();
    const auto cached = vram.getImageResource(L"/m/a.png");
    ASSERT_TRUE(cached);
    EXPECT_EQ(vram.getImageResource(L"/m/a.png"), cached);
    EXPECT_EQ(vram.getCurrentFrameBytes(), 0u) << "a stored texture costs the frame nothing";
    // Five copies cost 5 * 262,144 = 1,310,720 bytes, which is over the budget set above. The
    // three textures of the next frame cost 786,432 and stay within it.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(vram.getImageResourceCopy(L"/m/b.png"));
    }
    EXPECT_EQ(vram.getCurrentFrameBytes(), 5 * kTextureBytes);
    // One entry for a.png and one for b.png: the five copies do not add entries of their own.
    EXPECT_EQ(vram.getCount(), 2u);

    vram.rollFrame();
    EXPECT_EQ(vram.getPreviousFrameBytes(), 5 * kTextureBytes);
    EXPECT_FALSE(vram.isUsable());
    const auto fresh = vram.getImageResource(L"/m/a.png");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, cached) << "the store is not used while over budget";
    // Two requests for one path give two textures. With the fresh a.png above, that makes the
    // three counted below.
    EXPECT_NE(vram.getImageResource(L"/m/c.png"), vram.getImageResource(L"/m/c.png"));
    EXPECT_EQ(vram.getCount(), 2u) << "nothing new is stored";
    EXPECT_EQ(vram.getCurrentFrameBytes(), 3 * kTextureBytes);

    vram.rollFrame();
    EXPECT_TRUE(vram.isUsable());
    // The old texture comes back, so the frame over budget bypassed the store without emptying it.
    EXPECT_EQ(vram.getImageResource(L"/m/a.png"), cached);
}

TEST_F(VramCacheTest, SizeZeroUploadsAFreshTexturePerRequestAndStoresNone)
{
    vram.setCacheSize(0);
    vram.rollFrame();
    const auto first = vram.getImageResource(L"/m/a.png");
    const auto second = vram.getImageResource(L"/m/a.png");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->width, kWidth);
    EXPECT_EQ(first->height, kHeight);
    EXPECT_TRUE(vram.getImageResourceCopy(L"/m/a.png"));
    EXPECT_EQ(vram.getCount(), 0u);
    EXPECT_EQ(reads.load(), 1) << "the decoded image still comes from the image cache";
    // Both plain requests and the copy are charged, since none of them could be served from a
    // store.
    EXPECT_EQ(vram.getCurrentFrameBytes(), 3 * kTextureBytes);
    // A preload reaches the image cache only.
    vram.preLoadImageFile(L"/m/d.png");
    // The preload may still be running when the call returns, so the lookup has to wait for it.
    images.waitIdle();
    EXPECT_TRUE(images.getStore().find({L"/m/d.png", 0}));
    EXPECT_EQ(vram.getCount(), 0u);
}

TEST_F(VramCacheTest, WorkResourcesAreFoundByOwnerAndSizeOrAnySizeAtZeroByZero)
{
    const auto made = vram.createWorkResource(5, 8, 4);
    ASSERT_TRUE(made);
    struct Case {
        const char* label;
        std::uint64_t owner;
        std::uint32_t width;
        std::uint32_t height;
        bool found;
    };
    const Case cases[] = {
        {"same size", 5, 8, 4, true},
        {"0 x 0 takes any size", 5, 0, 0, true},
        {"other size", 5, 4, 8, false},
        {"width 0 alone is a size", 5, 0, 4, false},
        {"height 0 alone is a size", 5, 8, 0, false},
        {"other owner", 6, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto found = vram.findWorkResource(c.owner, c.width, c.height);
        // Compares pointers, so a hit must be the very texture that was made, not another of equal
        // size.
        EXPECT_EQ(found, c.found ? made : nullptr);
    }
    // A new one for the same owner replaces the entry and its size.
    const auto bigger = vram.createWorkResource(5, 16, 16);
    EXPECT_EQ(vram.findWorkResource(5, 0, 0), bigger);
    // The first texture is still held by made, yet its size is no longer found: the owner has one
    // entry, and that is now 16 x 16.
    EXPECT_EQ(vram.findWorkResource(5, 8, 4), nullptr);
    EXPECT_EQ(vram.getCount(), 1u);
}

TEST_F(VramCacheTest, WorkResourcesStartClearedToZero)
{
    // Textures of the same size, dirtied and released first, so reused memory would show.
    for (int i = 0; i < 3; ++i) {
        Media::ResourceBuffer dirty(32, 16);
        const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        dirty.clear(colour);
        // Proves that the clear reached the texture; otherwise the zero check below could pass
        // without any dirty memory.
        ASSERT_EQ(ShaderTest::readBack(dirty).at(3, 3)[2], 0.75f);
    }
    const auto work = vram.createWorkResource(9, 32, 16);
    ASSERT_TRUE(work);
    const auto image = ShaderTest::readBack(*work);
    ASSERT_EQ(image.pixels.size(), 32u * 16u);
    // Counting first gives one failure with a total instead of one for each wrong channel.
    int nonZero = 0;
    for (const auto& texel : image.pixels) {
        for (const float channel : texel) {
            nonZero += channel != 0.0f ? 1 : 0;
        }
    }
    EXPECT_EQ(nonZero, 0);
}

}  // namespace

}  // namespace vram_cache_test
