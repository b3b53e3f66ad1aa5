/*
 * Checks when cached pictures and sound of a scene are thrown away before a render, while entries
 * made from files stay. The fixture installs cache factories in the core hooks, creates the cache
 * service and fills both caches with one scene entry and one file entry. The first test calls the
 * drop functions of the render service directly over a table of request types and shown scenes;
 * the second sends requests through the video and audio workers, which reach the same caches
 * through the singleton.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "RenderWorkerFixture.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "render/AudioCache.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"

namespace scene_cache_drop_test {

namespace {

using Render::RenderTaskType;

std::shared_ptr<Media::AudioBlockBuffer> silentBlock()
{
    // sizeof gives the size in bytes, 32 for eight floats, not the number of samples.
    float samples[8] = {};
    return std::make_shared<Media::AudioBlockBuffer>(samples, sizeof(samples), 3, 32, 2);
}

// A scene frame and block ("*1") and a file frame and block in the holder's caches.
class SceneCacheDropTest : public RenderTest::ServicesTest {
protected:
    SceneCacheDropTest()
    {
        // The factories are in place before the cache service exists, so it finds them whenever it
        // asks for its caches.
        core->makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
        core->makeAudioCache = [] { return std::make_shared<Cache::AudioCache>(); };
        holder = std::make_unique<System::Singleton<Cache::CacheService>>();
        scene().width = 32;
        scene().height = 24;
    }
    // The service goes while both hook sets are still installed; holder being declared after them
    // gives the same order.
    ~SceneCacheDropTest() override { holder.reset(); }

    Cache::ImageCache& images() { return *System::Singleton<Cache::CacheService>::getInstance()->getImageCache(); }
    Cache::AudioCache& audio() { return *System::Singleton<Cache::CacheService>::getInstance()->getAudioCache(); }

    void fill()
    {
        // Both caches use the name with index 0 as key, and imageKept and audioKept must look up
        // that same pair.
        for (const wchar_t* name : {L"*1", L"/m/a.avi"}) {
            images().getStore().store({name, 0}, Media::ImageBuffer::makeShared(87, 4, 4, 0), 64);
            audio().getStore().store({name, 0}, silentBlock(), 32);
        }
    }
    bool imageKept(const wchar_t* name) { return images().getStore().find({name, 0}) != nullptr; }
    bool audioKept(const wchar_t* name) { return audio().getStore().find({name, 0}) != nullptr; }

    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Cache::MediaCacheHooks> hooks{Cache::mediaCacheHooks()};
    std::unique_ptr<System::Singleton<Cache::CacheService>> holder;
};

// Only an edit-preview render of a scene that the shown scene preview does not play drops them.
TEST_F(SceneCacheDropTest, EditPreviewOfAnotherSceneThanTheShownScenePreviewDropsSceneEntries)
{
    struct Case {
        const char* label;
        RenderTaskType type;
        std::optional<std::int32_t> shown;
        bool drops;
    };
    // The request is for scene 0 in each row, so shown = 1 means another scene and 0 the same one.
    // The last three rows keep shown at 1 to prove that the request type alone can prevent the
    // drop.
    const Case cases[] = {
        {"edit preview, scene preview shows another scene", RenderTaskType::EditPreview, 1, true},
        {"edit preview, scene preview shows this scene", RenderTaskType::EditPreview, 0, false},
        {"edit preview, scene preview hidden", RenderTaskType::EditPreview, std::nullopt, false},
        {"scene preview request", RenderTaskType::ScenePreview, 1, false},
        {"edit playback", RenderTaskType::EditPlayback, 1, false},
        {"file output", RenderTaskType::Single, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hooks->scenePreviewScene = [&c] { return c.shown; };
        // Refilled in each round, because a row that drops has removed the scene entries.
        fill();
        // Pictures and sound have separate drop calls; checking between them shows that the first
        // leaves the sound alone.
        Render::RenderService::dropSceneImagesBefore(c.type, 0);
        EXPECT_EQ(imageKept(L"*1"), !c.drops);
        EXPECT_TRUE(audioKept(L"*1")) << "the picture's drop leaves the sound";
        Render::RenderService::dropSceneAudioBefore(c.type, 0);
        EXPECT_EQ(audioKept(L"*1"), !c.drops);
        EXPECT_TRUE(imageKept(L"/m/a.avi"));
        EXPECT_TRUE(audioKept(L"/m/a.avi"));
    }
}

TEST_F(SceneCacheDropTest, WorkersDropBeforeAnEditPreviewRender)
{
    Render::RenderVideoWorker video{Media::Direct3DService::Get(), edit(), 2 * 1920 * 1080, {0.0f, 0.0f, 0.0f, 0.0f}};
    Render::RenderAudioWorker audioWorker{edit()};
    // Scene 1 is shown while scene 0 is requested, the one combination that drops. The hook and
    // the entries must be ready before the requests, since the workers run on their own threads.
    hooks->scenePreviewScene = [] { return std::optional<std::int32_t>(1); };
    fill();
    bool framed = false;
    bool sounded = false;
    video.requestRenderingFrame(RenderTaskType::EditPreview, 0, 0,
                                [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { framed = true; });
    audioWorker.requestRenderingAudio(RenderTaskType::EditPreview, 0, 0,
                                      [&](std::int32_t, Media::AudioBuffer&) { sounded = true; });
    // The callbacks set plain bools, so these are read only after both workers have gone idle.
    video.getThread().waitIdle();
    audioWorker.getThread().waitIdle();
    EXPECT_TRUE(framed);
    EXPECT_TRUE(sounded);
    EXPECT_FALSE(imageKept(L"*1"));
    EXPECT_FALSE(audioKept(L"*1"));
    EXPECT_TRUE(imageKept(L"/m/a.avi"));
    EXPECT_TRUE(audioKept(L"/m/a.avi"));
}

}  // namespace

}  // namespace scene_cache_drop_test
