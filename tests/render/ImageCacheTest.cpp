#include "render/ImageCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "render/AudioCache.h"
#include "render/MediaCacheHooks.h"

namespace {

// Only a hang guard: a lookup that waits answers once the making ends, this long at most.
constexpr auto kWatchdog = std::chrono::seconds(20);

class ImageCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved = Cache::mediaCacheHooks();
        auto& hooks = Cache::mediaCacheHooks();
        hooks.findScene = [](const std::wstring& name, Cache::SceneMediaInfo& info) {
            if (name != L"*1") {
                return false;
            }
            info = {30, 1, 299, 48000};
            return true;
        };
        hooks.timeToFrame = [](const std::wstring&, double time) { return static_cast<std::int32_t>(time * 10); };
        hooks.readVideo = [this](const std::wstring&, std::int32_t) {
            ++reads;
            return Media::ImageBuffer::makeShared(87, 4, 2, 0);
        };
    }
    void TearDown() override { Cache::mediaCacheHooks() = saved; }

    System::Singleton<Setting::SettingService> settings;
    Cache::MediaCacheHooks saved;
    int reads = 0;
};

TEST_F(ImageCacheTest, SceneLookupThenPreloadRendersAndStores)
{
    Cache::ImageCache cache;
    int renders = 0;
    Cache::mediaCacheHooks().renderSceneFrame = [&](const std::wstring&, std::int32_t frame) {
        ++renders;
        EXPECT_EQ(frame, 60);
        return Media::ImageBuffer::makeShared(87, 4, 2, 0);
    };
    EXPECT_FALSE(cache.getMovieFrame(L"*1", 0, 2.0));
    EXPECT_EQ(cache.getStore().getPendingCount(), 0u) << "a lookup reserves nothing";
    cache.preLoadMovieFrame(L"*1", 0, 2.0);
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(cache.getMovieFrame(L"*1", 0, 2.0));
    cache.removeSceneEntries();
    EXPECT_FALSE(cache.getMovieFrame(L"*1", 0, 2.0));
}

// A scene's frame or sound still in the making is not awaited by a lookup: the render thread
// makes it in an object's preparation, and a lookup that waited on an object thread would hold
// up the very tasks the making waits for. Each case makes the entry on a thread of its own and
// looks it up meanwhile; the making returns once the lookup has answered.
TEST_F(ImageCacheTest, SceneEntriesInTheMakingAreNotAwaited)
{
    Cache::ImageCache images;
    Cache::AudioCache sounds;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> found;
    };
    const Case cases[] = {
        {"frame", [&] { images.preLoadMovieFrame(L"*1", 0, 2.0); },
         [&] { return images.getMovieFrame(L"*1", 0, 2.0) != nullptr; }},
        {"sound", [&] { sounds.preLoad(L"*1", 0, {48000, 48000}, 1600, 0.0, 1.0); },
         [&] {
             const auto block = sounds.getAudio(L"*1", 0, {48000, 48000}, 1600, 0.0, 1.0);
             return block && block->getChannelData(0)[0] != 0.0f;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> asked;
        std::promise<void> answered;
        std::shared_future<void> answer = answered.get_future().share();
        auto& hooks = Cache::mediaCacheHooks();
        hooks.renderSceneFrame = [&](const std::wstring&, std::int32_t) {
            asked.set_value();
            answer.wait_for(kWatchdog);
            return Media::ImageBuffer::makeShared(87, 4, 2, 0);
        };
        hooks.createSceneAudioBlock = [&](const std::wstring&, std::int32_t,
                                          const std::function<void(std::shared_ptr<Media::AudioBlockBuffer>)>& done) {
            asked.set_value();
            answer.wait_for(kWatchdog);
            std::vector<float> ones(48000 * 2, 1.0f);
            done(std::make_shared<Media::AudioBlockBuffer>(ones.data(), std::uint32_t(ones.size() * 4), 3, 32, 2));
        };
        std::thread maker(c.make);
        asked.get_future().wait();
        const bool early = c.found();
        answered.set_value();
        maker.join();
        EXPECT_FALSE(early) << "the lookup waited for the making";
        EXPECT_TRUE(c.found()) << "made and stored";
    }
}

TEST_F(ImageCacheTest, FailingSubRenderLeavesNothingPending)
{
    Cache::ImageCache cache;
    Cache::mediaCacheHooks().renderSceneFrame = [](const std::wstring&, std::int32_t) -> std::shared_ptr<Media::ImageBuffer> {
        throw std::runtime_error("render failed");
    };
    EXPECT_THROW(cache.preLoadMovieFrame(L"*1", 0, 1.0), std::runtime_error);
    EXPECT_EQ(cache.getStore().getPendingCount(), 0u);
    Cache::mediaCacheHooks().renderSceneFrame = [](const std::wstring&, std::int32_t) {
        return std::shared_ptr<Media::ImageBuffer>();
    };
    cache.preLoadMovieFrame(L"*1", 0, 1.0);
    EXPECT_EQ(cache.getStore().getPendingCount(), 0u);
    EXPECT_FALSE(cache.getMovieFrame(L"*1", 0, 1.0));
}

TEST_F(ImageCacheTest, StillImageAndFrameZeroShareOneEntryAndLoweringTheSizeEvicts)
{
    Cache::ImageCache cache;
    const auto still = cache.getImageFile(L"a.png");
    ASSERT_TRUE(still);
    EXPECT_EQ(cache.getMovieFrame(L"a.png", 0, 0.0), still);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(cache.getStore().getTotal(), std::uint64_t(still->pitch) * still->height);
    EXPECT_GE(still->pitch, 16u);
    cache.setCacheSize(0);
    EXPECT_EQ(cache.getStore().getCount(), 0u);
    cache.setCacheSize(768);
}

// Frames of 1 MiB: lowering the size to 2 MB keeps the two most recently used.
TEST_F(ImageCacheTest, LoweringTheSizeEvictsTheLeastRecentlyUsedAtOnce)
{
    Cache::mediaCacheHooks().readVideo = [](const std::wstring&, std::int32_t) {
        return Media::ImageBuffer::makeShared(87, 512, 512, 0);
    };
    Cache::ImageCache cache;
    const auto a = cache.getImageFile(L"a.png");
    ASSERT_TRUE(a);
    ASSERT_EQ(std::uint64_t(a->pitch) * a->height, 1u << 20);
    cache.getImageFile(L"b.png");
    cache.getImageFile(L"c.png");
    // a becomes the most recently used; b is now the least.
    EXPECT_EQ(cache.getImageFile(L"a.png"), a);
    cache.setCacheSize(2);
    EXPECT_EQ(cache.getStore().getCount(), 2u);
    EXPECT_EQ(cache.getStore().getTotal(), 2u << 20);
    EXPECT_TRUE(cache.getStore().find({L"a.png", 0}));
    EXPECT_TRUE(cache.getStore().find({L"c.png", 0}));
    EXPECT_FALSE(cache.getStore().find({L"b.png", 0}));
}

// An output reads a clip front to back, each frame loaded ahead by the pre-input pass, read by the
// input pass, and the next output frame's loaded ahead before the pass ends; a nested scene's
// frames come the same way. Each clip frame is decoded once, the cache holds no more than the last
// frames, and what the preview had cached before the output stays through it and after it.
TEST_F(ImageCacheTest, AnOutputDropsTheFramesItHasPassed)
{
    struct Case {
        const char* name;
        int slowdown;  // output frames per clip frame
        int decoded;   // clip frames read
    };
    const Case cases[] = {{"full speed", 1, 300}, {"half speed", 2, 150}};
    int sceneRenders = 0;
    Cache::mediaCacheHooks().renderSceneFrame = [&](const std::wstring&, std::int32_t) {
        ++sceneRenders;
        return Media::ImageBuffer::makeShared(87, 4, 2, 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reads = 0;
        sceneRenders = 0;
        Cache::ImageCache cache;
        // The fixture's clips have ten frames a second; the middle of a frame's time.
        const auto timeOf = [](int frame) { return (frame + 0.5) / 10.0; };
        for (int k = 0; k < 5; ++k) {
            ASSERT_TRUE(cache.getMovieFrame(L"preview.avi", 0, timeOf(k)));
        }
        ASSERT_TRUE(cache.getImageFile(L"still.png"));
        const std::size_t previewEntries = cache.getStore().getCount();
        ASSERT_EQ(previewEntries, 6u);
        reads = 0;

        cache.beginOutput();
        std::size_t most = 0;
        for (int k = 0; k < 300; ++k) {
            const double t = timeOf(k / c.slowdown);
            cache.preLoadMovieFrame(L"clip.avi", 0, t);
            cache.preLoadMovieFrame(L"*1", 0, k / 30.0);
            ASSERT_TRUE(cache.getImageFile(L"still.png"));
            ASSERT_TRUE(cache.getMovieFrame(L"clip.avi", 0, t));
            ASSERT_TRUE(cache.getMovieFrame(L"*1", 0, k / 30.0));
            if (k + 1 < 300) {
                cache.preLoadMovieFrame(L"clip.avi", 0, timeOf((k + 1) / c.slowdown));
            }
            most = std::max(most, cache.getStore().getCount());
            cache.passOutputFrame();
        }
        cache.waitIdle();
        EXPECT_EQ(reads, c.decoded) << "a frame loaded ahead outlives the pass before its use";
        EXPECT_EQ(sceneRenders, 300);
        // The clip's frames of the last, this and the next output frame, and the scene's of the
        // last and this one.
        EXPECT_LE(most, previewEntries + 5);
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(cache.getStore().find({L"preview.avi", k})) << k;
        }
        cache.endOutput();
        EXPECT_EQ(cache.getStore().getCount(), previewEntries);
        EXPECT_TRUE(cache.getStore().find({L"still.png", 0}));

        // Without an output, the preview keeps what it read, as before.
        for (int k = 0; k < 20; ++k) {
            ASSERT_TRUE(cache.getMovieFrame(L"clip.avi", 0, timeOf(k)));
        }
        cache.passOutputFrame();
        EXPECT_EQ(cache.getStore().getCount(), previewEntries + 20);
    }
}

}  // namespace
