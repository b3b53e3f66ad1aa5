/*
 * Checks the order in which the cache holder builds and destroys its six caches, by replacing each
 * factory hook with one that makes a fake. The fakes write "+Name" when built and "-Name" when
 * destroyed into one shared event list, which the tests compare as a whole. One test nests two
 * holders, the other makes a factory throw halfway. Both also check that the four published work
 * buffer pointers are null once nothing is held.
 */
#include "core/CacheService.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"

namespace {

// Lives outside the fixture because the fakes have no access to it, so SetUp has to empty it
// before each test.
std::vector<std::string> events;
std::string failingCache;

// Throws before recording, so a failing cache leaves no "+" entry. Its constructor did not finish,
// so its destructor does not run and there is no "-" entry either.
void built(const std::string& name)
{
    if (name == failingCache) {
        throw std::runtime_error(name + " failed.");
    }
    events.push_back("+" + name);
}

}  // namespace

// The holder sees only declarations; these fakes record their order.
namespace Cache {

#define QV_FAKE_CACHE(Name)                                    \
    class Name {                                               \
    public:                                                    \
        Name() { built(#Name); }                               \
        ~Name() { events.push_back("-" #Name); }              \
    };

QV_FAKE_CACHE(ImageCache)
QV_FAKE_CACHE(AudioCache)
QV_FAKE_CACHE(ModelCache)
QV_FAKE_CACHE(WaveformCache)
QV_FAKE_CACHE(IniFileCache)

class VramCache {
public:
    // Written out instead of using the macro because it takes the image cache; the kept reference
    // lets a test check which one it was given.
    explicit VramCache(ImageCache& image) : image_(image) { built("VramCache"); }
    ~VramCache() { events.push_back("-VramCache"); }
    ImageCache& image_;
};

}  // namespace Cache

namespace {

class CacheServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        events.clear();
        failingCache.clear();
        hooks->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        hooks->makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
        hooks->makeModelCache = [] { return std::make_shared<Cache::ModelCache>(); };
        hooks->makeWaveformCache = [] { return std::make_shared<Cache::WaveformCache>(); };
        hooks->makeVramCache = [](Cache::ImageCache& image) { return std::make_shared<Cache::VramCache>(image); };
        hooks->makeIniFileCache = [] { return std::make_shared<Cache::IniFileCache>(); };
    }

    System::ScopedHooks<System::CoreHooks> hooks{System::coreHooks()};
};

std::vector<Cache::WorkBuffer*> publishedBuffers()
{
    return {Cache::videoInputBuffer, Cache::audioInputBuffer, Cache::videoOutputBuffer, Cache::audioOutputBuffer};
}

TEST_F(CacheServiceTest, BuildsInOrderOnceAndReleasesInReverse)
{
    using Holder = System::Singleton<Cache::CacheService>;
    {
        Holder first;
        // Taken while only the first holder lives, so the later comparisons show that a second
        // holder neither replaces nor clears the buffers.
        const auto buffers = publishedBuffers();
        for (auto* buffer : buffers) {
            ASSERT_NE(buffer, nullptr);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"+ImageCache", "+AudioCache", "+ModelCache", "+WaveformCache",
                                                    "+VramCache", "+IniFileCache"}));
        auto* service = Holder::getInstance();
        EXPECT_EQ(&service->getVramCache()->image_, service->getImageCache());
        {
            Holder second;
            EXPECT_EQ(Holder::getInstance(), service);
            EXPECT_EQ(events.size(), 6u);
            EXPECT_EQ(publishedBuffers(), buffers);
        }
        EXPECT_EQ(events.size(), 6u);  // the second release destroys nothing
        EXPECT_EQ(publishedBuffers(), buffers);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"+ImageCache", "+AudioCache", "+ModelCache", "+WaveformCache",
                                                "+VramCache", "+IniFileCache", "-IniFileCache", "-VramCache",
                                                "-WaveformCache", "-ModelCache", "-AudioCache", "-ImageCache"}));
    for (auto* buffer : publishedBuffers()) {
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(CacheServiceTest, FailingCacheUndoesWhatWasBuilt)
{
    // WaveformCache is the fourth to be built, so the three before it must be undone in reverse,
    // and VramCache and IniFileCache must never start.
    failingCache = "WaveformCache";
    EXPECT_THROW(System::Singleton<Cache::CacheService>::acquire(), std::runtime_error);
    EXPECT_EQ(System::Singleton<Cache::CacheService>::getInstance(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"+ImageCache", "+AudioCache", "+ModelCache", "-ModelCache",
                                                "-AudioCache", "-ImageCache"}));
    for (auto* buffer : publishedBuffers()) {
        EXPECT_EQ(buffer, nullptr);
    }
}

}  // namespace
