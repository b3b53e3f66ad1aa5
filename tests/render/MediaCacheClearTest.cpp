#include "render/MediaCacheClear.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "RenderWorkerFixture.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "effect/object/MediaCacheGeneration.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/WaveformBuffer.h"
#include "effect/EffectBase.h"
#include "project/EditLock.h"
#include "project/EditService.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/IniFileCache.h"
#include "render/MediaCacheHooks.h"
#include "render/ModelCache.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"

namespace media_cache_clear_test {

namespace {

class MediaCacheClearTest : public RenderTest::ServicesTest {
protected:
    MediaCacheClearTest()
    {
        core->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        core->makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
        core->makeModelCache = [] { return std::make_shared<Cache::ModelCache>(); };
        core->makeWaveformCache = [] { return std::make_shared<Cache::WaveformCache>(); };
        core->makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        core->makeIniFileCache = [] { return std::make_shared<Cache::IniFileCache>(); };
        holder = std::make_unique<System::Singleton<Cache::CacheService>>();
        hooks->readVideo = [](const std::wstring&, std::int32_t) {
            return Media::ImageBuffer::makeShared(87, 4, 2, 0);
        };
        Effect::MediaCacheGeneration::reset();
    }
    ~MediaCacheClearTest() override
    {
        holder.reset();
        Effect::MediaCacheGeneration::reset();
    }

    Cache::CacheService& caches() { return *System::Singleton<Cache::CacheService>::getInstance(); }

    // One entry in each cache that stores.
    void fill()
    {
        const std::string path = std::string(std::getenv("QV_TEST_TMP")) + "/clear.ini";
        std::ofstream(path) << "[a]\r\nb=1\r\n";
        ASSERT_TRUE(caches().getIniFileCache()->getIniFile(std::wstring(path.begin(), path.end())));
        ASSERT_TRUE(caches().getImageCache()->getImageFile(L"/m/a.png"));
        float samples[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        caches().getAudioCache()->getStore().store(
            {L"/m/a.wav", 0}, std::make_shared<Media::AudioBlockBuffer>(samples, sizeof(samples), 3, 32, 2), 16);
        caches().getWaveformCache()->getStore().store({L"/m/a.wav", 0}, std::make_shared<Media::WaveformBuffer>(1),
                                                       256);
        ASSERT_TRUE(caches().getVramCache()->createWorkResource(7, 4, 4));
    }
    bool allEmpty()
    {
        auto& c = caches();
        return c.getIniFileCache()->getStore().getCount() == 0 && c.getIniFileCache()->getStore().getTotal() == 0 &&
               c.getImageCache()->getStore().getCount() == 0 && c.getImageCache()->getStore().getTotal() == 0 &&
               c.getAudioCache()->getStore().getCount() == 0 && c.getAudioCache()->getStore().getTotal() == 0 &&
               c.getWaveformCache()->getStore().getCount() == 0 &&
               c.getWaveformCache()->getStore().getTotal() == 0 && c.getVramCache()->getCount() == 0;
    }

    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Cache::MediaCacheHooks> hooks{Cache::mediaCacheHooks()};
    std::unique_ptr<System::Singleton<Cache::CacheService>> holder;
};

// The caches are empty before the open files go, all inside the transaction,
// and the generation moves on once more after the open files went.
TEST_F(MediaCacheClearTest, EmptiesEveryCacheThenTheOpenFilesInsideOneTransactionThenAdvancesTheGeneration)
{
    fill();
    ASSERT_FALSE(allEmpty());
    auto before = Effect::MediaCacheGeneration::current();
    auto atInputClear = before;
    int inputClears = 0;
    hooks->clearInputFiles = [&] {
        ++inputClears;
        EXPECT_TRUE(allEmpty()) << "the caches go first";
        EXPECT_GT(Edit::EditLock::threadSectionCount(), 0) << "inside the edit transaction";
        atInputClear = Effect::MediaCacheGeneration::current();
    };
    Cache::clearMediaCaches();
    EXPECT_EQ(inputClears, 1);
    EXPECT_TRUE(allEmpty());
    EXPECT_NE(Effect::MediaCacheGeneration::current(), before);
    EXPECT_NE(Effect::MediaCacheGeneration::current(), atInputClear) << "advanced again after the open files went";
    EXPECT_EQ(Edit::EditLock::threadSectionCount(), 0) << "the transaction closed";

    // Every clear advances again, and the caches fill again afterwards.
    before = Effect::MediaCacheGeneration::current();
    fill();
    Cache::clearMediaCaches();
    EXPECT_NE(Effect::MediaCacheGeneration::current(), before);
    EXPECT_EQ(inputClears, 2);
}

TEST_F(MediaCacheClearTest, EachMediaCacheClearedAloneAdvancesTheGeneration)
{
    auto& c = caches();
    const std::pair<const char*, System::PreLoadCache*> cases[] = {
        {"image", c.getImageCache()},       {"audio", c.getAudioCache()}, {"model", c.getModelCache()},
        {"waveform", c.getWaveformCache()}, {"VRAM", c.getVramCache()},
    };
    for (const auto& [label, cache] : cases) {
        const auto before = Effect::MediaCacheGeneration::current();
        cache->clear();
        EXPECT_NE(Effect::MediaCacheGeneration::current(), before) << label;
    }
}

TEST_F(MediaCacheClearTest, PendingLoadsSurviveAndTheirProducerStillDelivers)
{
    auto& store = caches().getImageCache()->getStore();
    std::shared_ptr<Media::ImageBuffer> value;
    ASSERT_TRUE(store.reserve({L"*1", 0}, value));
    Cache::clearMediaCaches();
    EXPECT_EQ(store.getPendingCount(), 1u);
    store.store({L"*1", 0}, Media::ImageBuffer::makeShared(87, 4, 2, 0), 32);
    EXPECT_EQ(store.getPendingCount(), 0u);
    EXPECT_TRUE(store.find({L"*1", 0}));
}

// Shows the scene of its id, as a "シーン" object does.
class ShowsScene : public Effect::EffectBase {
public:
    explicit ShowsScene(std::int32_t shown)
        : EffectBase(L"テストシーン", Effect::EffectKind::Input, Effect::EffectMedia::VideoAudio), shown(shown)
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    bool usesReferenceScene(Edit::Scene& scene) override { return scene.id == shown; }
    const std::int32_t shown;
};

// An edit of a scene drops what was rendered of it and of the scenes showing it, however deep,
// in both caches and whether or not an output marked the names; the rest stays.
TEST_F(MediaCacheClearTest, AnEditDropsTheRendersOfItsSceneAndOfTheScenesShowingIt)
{
    auto& project = edit().project;
    // Scene 2 shows 1, scene 3 shows 2 and scene 4 shows nothing; scene 1 shows itself.
    for (const auto& [id, shown] : std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}, {2, 1}, {3, 2}, {4, -1}}) {
        auto scene = project.getOrCreateScene(id);
        auto object = std::make_shared<Edit::Object>(0, 0, 99);
        if (shown >= 0) {
            object->effects.list.push_back(std::make_shared<ShowsScene>(shown));
        }
        scene->layers.ensureLayer(0).objects.push_back(object);
    }
    const std::vector<std::wstring> names = {L"*1", L"*1*", L"*2", L"*3*", L"*4", L"/m/a.png"};
    auto fillScenes = [&] {
        for (const auto& name : names) {
            caches().getImageCache()->getStore().store({name, 5}, Media::ImageBuffer::makeShared(87, 4, 2, 0), 32);
            float samples[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            caches().getAudioCache()->getStore().store(
                {name, 0}, std::make_shared<Media::AudioBlockBuffer>(samples, sizeof(samples), 3, 32, 2), 16);
        }
    };
    auto kept = [&] {
        std::vector<std::wstring> left;
        for (const auto& name : names) {
            const bool image = caches().getImageCache()->getStore().find({name, 5}) != nullptr;
            const bool audio = caches().getAudioCache()->getStore().find({name, 0}) != nullptr;
            EXPECT_EQ(image, audio) << "both caches alike";
            if (image) {
                left.push_back(name);
            }
        }
        return left;
    };
    struct Case {
        const char* name;
        std::int32_t edited;
        std::vector<std::wstring> left;
    };
    const Case cases[] = {
        {"scene 1: every scene showing it, through scene 2 too", 1, {L"*4", L"/m/a.png"}},
        {"scene 2: and scene 3 showing it", 2, {L"*1", L"*1*", L"*4", L"/m/a.png"}},
        {"scene 4, shown by none", 4, {L"*1", L"*1*", L"*2", L"*3*", L"/m/a.png"}},
        {"no scene: every scene's", -1, {L"/m/a.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fillScenes();
        Cache::removeStaleSceneRenders(project, c.edited < 0 ? nullptr : project.findScene(c.edited).get());
        EXPECT_EQ(kept(), c.left);
    }
}

}  // namespace

}  // namespace media_cache_clear_test
