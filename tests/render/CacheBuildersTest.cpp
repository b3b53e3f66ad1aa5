/*
 * Tests the holder that owns the render caches, then two of those caches built on their own. The
 * fixture puts a factory for each cache into the core hooks before a test body runs, so a
 * CacheService created there gets real caches. Sizes come from the user setting store: the tests
 * check the limits in force, then that releasing the holder writes them back. The last two tests
 * bypass the holder to check stopping a loader thread and how ini tables are shared by key.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/IniFile.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/IniFileCache.h"
#include "render/ModelCache.h"
#include "render/VramCache.h"
#include "render/WaveformCache.h"

namespace {

class CacheBuildersTest : public testing::Test {
protected:
    // The render caches in the holder, as the program builds them.
    void SetUp() override
    {
        hooks->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        hooks->makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
        hooks->makeModelCache = [] { return std::make_shared<Cache::ModelCache>(); };
        hooks->makeWaveformCache = [] { return std::make_shared<Cache::WaveformCache>(); };
        // Takes the image cache by reference, so the holder needs an image cache before it can
        // call this factory.
        hooks->makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        hooks->makeIniFileCache = [] { return std::make_shared<Cache::IniFileCache>(); };
    }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};

    // A fixture member outlives any holder local to a test body, so the store still exists when
    // released caches write to it.
    System::Singleton<Setting::SettingService> settings;
};

TEST_F(CacheBuildersTest, HolderBuildsEveryCacheWithItsLimit)
{
    System::Singleton<Cache::CacheService> holder;
    auto& caches = *System::Singleton<Cache::CacheService>::getInstance();
    // These assertions end the test on a null cache, because the checks below dereference the
    // pointers.
    ASSERT_NE(caches.getImageCache(), nullptr);
    ASSERT_NE(caches.getAudioCache(), nullptr);
    ASSERT_NE(caches.getModelCache(), nullptr);
    ASSERT_NE(caches.getWaveformCache(), nullptr);
    ASSERT_NE(caches.getVramCache(), nullptr);
    ASSERT_NE(caches.getIniFileCache(), nullptr);

    EXPECT_EQ(caches.getImageCache()->getLimitBytes(), 768LL * 1024 * 1024);
    EXPECT_EQ(caches.getVramCache()->getLimitBytes(), 384LL * 1024 * 1024);
    // The VRAM cache works from the image cache and loads nothing itself.
    EXPECT_EQ(&caches.getVramCache()->getImageCache(), caches.getImageCache());
    EXPECT_FALSE(caches.getVramCache()->hasLoader());
    EXPECT_TRUE(caches.getImageCache()->isLoaderRunning());
    // The shipped system settings bound the ini-file cache.
    EXPECT_EQ(caches.getIniFileCache()->getLimit(), 65536u);
}

TEST_F(CacheBuildersTest, StoredSizeWinsAndIsSavedBack)
{
    auto* store = Setting::getUserSettingStore();
    ASSERT_NE(store, nullptr);
    // Set before the holder exists. The text counts MiB: "12" gives a limit of 12 * 1024 * 1024 =
    // 12582912 bytes.
    store->getSectionMap("Cache")["AudioCacheSize"].text = "12";
    {
        System::Singleton<Cache::CacheService> holder;
        EXPECT_EQ(System::Singleton<Cache::CacheService>::getInstance()->getAudioCache()->getLimitBytes(),
                  12LL * 1024 * 1024);
    }
    // Released caches write their section, defaults included.
    EXPECT_EQ(store->getSectionMap("Cache")["AudioCacheSize"].text, "12");
    // The test never stored this key, so "64" can only come from the cache writing out its
    // default.
    EXPECT_EQ(store->getSectionMap("Cache")["WaveformCacheSize"].text, "64");
}

TEST_F(CacheBuildersTest, WaveformLoaderStopsAndCacheStaysUsable)
{
    Cache::WaveformCache waveforms;
    // No start call is needed: construction alone leaves the loader running.
    EXPECT_TRUE(waveforms.isLoaderRunning());
    waveforms.setClosing(true);
    waveforms.stop();
    EXPECT_TRUE(waveforms.isClosing());
    EXPECT_FALSE(waveforms.isLoaderRunning());
    EXPECT_EQ(waveforms.getLimitBytes(), 64LL * 1024 * 1024);
}

TEST_F(CacheBuildersTest, IniFileCacheSharesTablesAndGivesEmptyForAFileThatDoesNotLoad)
{
    Cache::IniFileCache cache;
    const std::string dir = std::getenv("QV_TEST_TMP");
    const std::string path = dir + "/preset.ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the cache reads it.
    std::ofstream(path) << "[preset]\r\nsize=34\r\n";
    const std::wstring wide(path.begin(), path.end());

    auto first = cache.getIniFile(wide);
    auto second = cache.getIniFile(wide);
    // Compares pointers, not contents: the second request must return the same table.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->hasSection("preset"));

    EXPECT_EQ(cache.getIniFile(L"/no/such/folder/preset.ini"), nullptr);
    // A given name keys the entry instead of the path.
    EXPECT_NE(cache.getIniFile(wide, L"other"), first);
    // "other" already keys the table requested through preset.ini, so the different path given
    // here makes no difference.
    EXPECT_EQ(cache.getIniFile(L"/elsewhere.ini", L"other"), cache.getIniFile(wide, L"other"));
}

}  // namespace
