/*
 * Checks that the hooks set by App::fillHooks let the media cache fetch frames and audio from a
 * scene through a name such as "*2". The fixture fills the hooks, then gives scene 2 a format of
 * its own. Each test calls the filled functions directly while it holds a read section, and tries
 * names that must lead to a scene as well as names that must not.
 */
#include "app/Hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CoreHooks.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "media/MediaHooks.h"
#include "project/ProjectHooks.h"
#include "window/LayoutHooks.h"
#include "window/WindowHooks.h"
#include "media/ImageBuffer.h"
#include "render/AudioSectionFakes.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderService.h"
#include "render/RenderWorkerFixture.h"

namespace {

// The caches' scene entries as the program fills them: "*" + id reaches the
// render service's sub-render and scene audio block; other names reach nothing.
class SceneCacheHooksTest : public RenderTest::ServicesTest {
public:
    // Members are built before this body runs, so the ScopedHooks already guard the structs when
    // fillHooks writes to them.
    SceneCacheHooksTest()
    {
        App::fillHooks();
        other = edit().project.getOrCreateScene(2);
        other->width = 8;
        other->height = 6;
        other->audioRate = 48000;
        other->videoRate = 30;
        other->videoScale = 1;
    }

    // Every hooks struct the program fills, restored for the tests that follow.
    System::ScopedHooks<Cache::MediaCacheHooks> cacheHooks{Cache::mediaCacheHooks()};
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Media::MediaHooks> media{Media::mediaHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
    System::ScopedHooks<Window::WindowHooks> window{Window::windowHooks()};
    System::ScopedHooks<Window::LayoutHooks> layout{Window::layoutHooks()};
    System::Singleton<Render::RenderService> render;
    std::shared_ptr<Edit::Scene> other;
};

TEST_F(SceneCacheHooksTest, SceneFramesAreRenderedForStarNamesOnly)
{
    const auto& hooks = Cache::mediaCacheHooks();
    ASSERT_TRUE(hooks.renderSceneFrame);
    Edit::ReadSection read = edit().getReadSection();
    // A second star after the id must not matter: both names lead to scene 2 and its 8 by 6 size.
    for (const wchar_t* name : {L"*2", L"*2*"}) {
        const auto image = hooks.renderSceneFrame(name, 0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 8u);
        EXPECT_EQ(image->height, 6u);
    }
    // The fixture makes no scene 9, the path has no star and the lone star has no id, so each
    // gives an empty result.
    for (const wchar_t* name : {L"*9", L"c:/movie.avi", L"*"}) {
        EXPECT_FALSE(hooks.renderSceneFrame(name, 0));
    }
}

TEST_F(SceneCacheHooksTest, SceneAudioBlocksArriveBeforeTheHookReturns)
{
    AudioTest::SceneBuilder build(*other);
    build.tone(0, 0, 89);
    // At 30 frames a second, frames 0 to 89 last three seconds, or 144000 samples, so the
    // second-long block 1 is full.
    other->layers.lastFrame = 89;
    const auto& hooks = Cache::mediaCacheHooks();
    ASSERT_TRUE(hooks.createSceneAudioBlock);
    Edit::ReadSection read = edit().getReadSection();
    std::shared_ptr<Media::AudioBlockBuffer> got;
    // The callback writes to a local by reference and the result is checked without waiting, so it
    // must run inside the call.
    hooks.createSceneAudioBlock(L"*2", 1, [&](std::shared_ptr<Media::AudioBlockBuffer> block) { got = block; });
    ASSERT_TRUE(got);
    ASSERT_EQ(got->sampleCount, 48000);
    for (std::int32_t i : {0, 12345, 47999}) {
        // Block 1 starts one second in: its sample 0 is scene sample 48000 and its sample 47999 is
        // 95999.
        EXPECT_NEAR(got->getChannelData(0)[i], AudioTest::toneAt(48000 + i), 1e-6);
    }
    bool called = false;
    // For an unknown scene the callback is left uncalled; it is not called with a null block.
    hooks.createSceneAudioBlock(L"*9", 0, [&](std::shared_ptr<Media::AudioBlockBuffer>) { called = true; });
    EXPECT_FALSE(called);
}

}  // namespace
