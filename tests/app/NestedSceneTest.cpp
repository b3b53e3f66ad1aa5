// Nested scenes through the program's own caches, hooks and render workers. Scenes shown inside
// themselves: a "シーン" object of scene 1 in scene 1 (reached from the root), two scenes showing
// each other, and scene 1 rendered on its own; each render ends, the other objects are drawn and
// mixed, the inner object gives nothing, and one warning says so. And a file output starting in
// the middle of a frame, which keeps the frame's nested scene.
#include "app/Hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/object/MovieOutput.h"
#include "effect/object/SceneLoad.h"
#include "media/AudioBuffer.h"
#include "media/MediaHooks.h"
#include "project/ProjectHooks.h"
#include "render/AudioCache.h"
#include "render/AudioSectionFakes.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "render/RenderWorkerFixture.h"
#include "render/VideoSectionFakes.h"
#include "window/LayoutHooks.h"
#include "window/WindowHooks.h"

namespace nested_scene_test {

namespace {

using Render::RenderTaskType;

class NestedSceneTest : public RenderTest::ServicesTest {
public:
    NestedSceneTest()
    {
        App::fillHooks();
        for (std::int32_t id : {0, 1, 2}) {
            auto scene = edit().project.getOrCreateScene(id);
            scene->width = 16;
            scene->height = 8;
            scene->videoRate = 30;
            scene->videoScale = 1;
            scene->audioRate = 48000;
        }
        // The "シーン" objects' play positions look their movements up there.
        effects = std::make_unique<System::Singleton<Effect::EffectService>>();
        caches = std::make_unique<System::Singleton<Cache::CacheService>>();
        render = std::make_unique<System::Singleton<Render::RenderService>>();
    }

    Edit::Scene& sceneOf(std::int32_t id) { return *edit().project.findScene(id); }
    Render::RenderService& service() { return *System::Singleton<Render::RenderService>::getInstance(); }

    // A "シーン" object showing `shown` on layer 0 of `in`, drawn or mixed by the given output.
    void placeScene(std::int32_t in, std::int32_t shown, std::shared_ptr<Effect::EffectBase> output)
    {
        auto input = std::make_shared<Effect::SceneLoad>();
        input->scene.value = shown;
        auto object = std::make_shared<Edit::Object>(0, 0, 99);
        object->effects.list = {input, std::move(output)};
        file(in, object);
    }
    void file(std::int32_t in, const std::shared_ptr<Edit::Object>& object)
    {
        Edit::Scene& scene = sceneOf(in);
        scene.layers.ensureLayer(object->layer).objects.push_back(object);
        scene.layers.lastLayer = std::max(scene.layers.lastLayer, object->layer);
        scene.layers.lastFrame = std::max(scene.layers.lastFrame, object->frame.end);
    }

    // What the outputs of a form drew, by name: how many times, and in which scene.
    std::shared_ptr<SectionTest::FakeEffect> drawingOutput(const std::string& name)
    {
        auto output = std::make_shared<SectionTest::FakeEffect>(slots, L"テスト出力", Effect::EffectKind::Output);
        output->onOutput = [this, name](Render::RenderVideoTargetObject& context, Media::RenderBuffer&,
                                        Media::ResourceBuffer&) {
            std::lock_guard lock(drawnMutex);
            drawn[name].push_back(context.scene->id);
        };
        return output;
    }
    std::map<std::string, std::vector<std::int32_t>> drawnNow()
    {
        std::lock_guard lock(drawnMutex);
        return drawn;
    }

    std::vector<std::string> recursionWarnings(const LogCapture& log)
    {
        std::vector<std::string> lines;
        for (const auto& line : log.snapshot()) {
            if (line.message.find("recursive scene") != std::string::npos) {
                lines.push_back(line.text("|"));
            }
        }
        return lines;
    }

    System::ScopedHooks<Cache::MediaCacheHooks> cacheHooks{Cache::mediaCacheHooks()};
    System::ScopedHooks<System::CoreHooks> core{System::coreHooks()};
    System::ScopedHooks<Media::MediaHooks> media{Media::mediaHooks()};
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    System::ScopedHooks<Effect::EffectHooks> effect{Effect::effectHooks()};
    System::ScopedHooks<Window::WindowHooks> window{Window::windowHooks()};
    System::ScopedHooks<Window::LayoutHooks> layout{Window::layoutHooks()};
    SectionTest::SlotLog slots;
    std::mutex drawnMutex;
    std::map<std::string, std::vector<std::int32_t>> drawn;
    std::unique_ptr<System::Singleton<Effect::EffectService>> effects;
    std::unique_ptr<System::Singleton<Cache::CacheService>> caches;
    std::unique_ptr<System::Singleton<Render::RenderService>> render;
};

struct Form {
    const char* name;
    // Scene shown by each scene's "シーン" object; -1 for none.
    std::int32_t root;
    std::int32_t one;
    std::int32_t two;
    // The scene rendered at the top.
    std::int32_t top;
    // Per output, the scenes it drew in.
    std::map<std::string, std::vector<std::int32_t>> drawn;
};

const Form kForms[] = {
    {"scene 1 inside itself, under the root", 1, 1, -1, 0,
     {{"root scene", {0}}, {"root other", {0}}, {"one other", {1}}}},
    {"scenes 1 and 2 inside each other, under the root", 1, 2, 1, 0,
     {{"root scene", {0}}, {"root other", {0}}, {"one scene", {1}}, {"one other", {1}}, {"two other", {2}}}},
    {"scene 1 inside itself, rendered on its own", -1, 1, -1, 1, {{"one other", {1}}}},
};

TEST_F(NestedSceneTest, APictureInsideItselfEndsWithTheInnerObjectEmpty)
{
    LogCapture log;
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        for (std::int32_t id : {0, 1, 2}) {
            sceneOf(id).layers.clear();
        }
        const std::map<std::int32_t, std::int32_t> shows{{0, form.root}, {1, form.one}, {2, form.two}};
        const std::map<std::int32_t, const char*> names{{0, "root"}, {1, "one"}, {2, "two"}};
        SectionTest::SceneBuilder others(slots);
        for (const auto& [id, shown] : shows) {
            if (shown < 0) {
                continue;
            }
            placeScene(id, shown, drawingOutput(std::string(names.at(id)) + " scene"));
            auto other = std::make_shared<Edit::Object>(1, 0, 99);
            other->effects.list = {others.effect(L"テスト入力", Effect::EffectKind::Input),
                                   drawingOutput(std::string(names.at(id)) + " other")};
            file(id, other);
        }
        {
            std::lock_guard lock(drawnMutex);
            drawn.clear();
        }
        System::Singleton<Cache::CacheService>::getInstance()->getImageCache()->removeSceneEntries();
        RenderTest::Gate done;
        service().getVideoWorker().requestRenderingFrame(
            RenderTaskType::Single, form.top, 0,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { done.open(); });
        ASSERT_TRUE(done.wait()) << "the frame never came";
        EXPECT_EQ(drawnNow(), form.drawn);
    }
    // Every frame meets the scene again: it is said once.
    EXPECT_EQ(recursionWarnings(log),
              std::vector<std::string>{"WARN|Effect::SceneLoad::preInputVideo|recursive scene. index=1"});
}

TEST_F(NestedSceneTest, ASoundInsideItselfEndsWithTheInnerObjectSilent)
{
    LogCapture log;
    std::vector<std::unique_ptr<AudioTest::SceneBuilder>> tones;
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        for (std::int32_t id : {0, 1, 2}) {
            sceneOf(id).layers.clear();
        }
        const std::map<std::int32_t, std::int32_t> shows{{0, form.root}, {1, form.one}, {2, form.two}};
        // Each scene with a "シーン" object also plays a tone of its own on layer 1.
        for (const auto& [id, shown] : shows) {
            if (shown < 0) {
                continue;
            }
            placeScene(id, shown, std::make_shared<Effect::MovieOutput>());
            tones.push_back(std::make_unique<AudioTest::SceneBuilder>(sceneOf(id)));
            tones.back()->tone(1, 0, 99, AudioTest::kConstant);
        }
        System::Singleton<Cache::CacheService>::getInstance()->getAudioCache()->removeSceneEntries();
        std::promise<float> level;
        service().getAudioWorker().requestRenderingAudio(
            RenderTaskType::Single, form.top, 0,
            [&](std::int32_t, Media::AudioBuffer& block) { level.set_value(block.getChannelData(0)[100]); });
        auto got = level.get_future();
        ASSERT_EQ(got.wait_for(RenderTest::kWatchdog), std::future_status::ready) << "the block never came";
        // Every scene on the way mixes its own tone once: the one rendered at the top, and each
        // scene shown inside it until the scene met again, which adds nothing.
        std::int32_t played = 0;
        std::map<std::int32_t, bool> met;
        for (std::int32_t id = form.top; id >= 0 && !met[id]; id = shows.at(id)) {
            met[id] = true;
            ++played;
        }
        EXPECT_FLOAT_EQ(got.get(), AudioTest::kConstantLevel * float(played));
    }
    EXPECT_EQ(recursionWarnings(log),
              std::vector<std::string>{"WARN|Effect::SceneLoad::preInputAudio|recursive scene. index=1"});
}

// The interleaving of a file output that starts while a frame is rendered, as a loaded machine
// let it happen: the frame's preparation of a "シーン" object finds the scene's frame cached
// under the preview's name, the output starts, and only then does the object thread reach the
// object. An object on layer 0 holds the object thread until the output has started, which an
// object on layer 2 does in its own preparation. The frame draws the nested scene still.
TEST_F(NestedSceneTest, AFrameKeepsItsSceneNamesWhenAnOutputStartsDuringIt)
{
    std::atomic<bool> output{false};
    Cache::mediaCacheHooks().isOutputRunning = [&output] { return output.load(); };
    SectionTest::SceneBuilder others(slots);
    auto inner = std::make_shared<Edit::Object>(0, 0, 99);
    inner->effects.list = {others.effect(L"テスト入力", Effect::EffectKind::Input), drawingOutput("one other")};
    file(1, inner);
    placeScene(0, 1, drawingOutput("root scene"));
    auto render = [this] {
        RenderTest::Gate done;
        service().getVideoWorker().requestRenderingFrame(
            RenderTaskType::Single, 0, 0, [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { done.open(); });
        return done.wait();
    };
    // The preview's frame: scene 1 cached under "*1".
    ASSERT_TRUE(render());
    ASSERT_EQ(drawnNow()["root scene"], std::vector<std::int32_t>{0});

    RenderTest::Gate started;
    auto holder = std::make_shared<Edit::Object>(0, 0, 99);
    auto held = others.effect(L"テスト入力", Effect::EffectKind::Input);
    held->makeImage = [&started] {
        started.wait();
        return std::make_unique<Media::ResourceBuffer>(0, 0);
    };
    holder->effects.list = {held, others.effect(L"テスト出力", Effect::EffectKind::Output)};
    sceneOf(0).layers.clear();
    file(0, holder);
    auto scene = std::make_shared<Effect::SceneLoad>();
    scene->scene.value = 1;
    auto shown = std::make_shared<Edit::Object>(1, 0, 99);
    shown->effects.list = {scene, drawingOutput("root scene")};
    file(0, shown);
    auto starter = others.effect(L"テスト入力", Effect::EffectKind::Input);
    starter->onPreInput = [&](Render::RenderVideoTargetObject&) {
        output = true;
        started.open();
    };
    auto starting = std::make_shared<Edit::Object>(2, 0, 99);
    starting->effects.list = {starter, others.effect(L"テスト出力", Effect::EffectKind::Output)};
    file(0, starting);
    {
        std::lock_guard lock(drawnMutex);
        drawn.clear();
    }
    ASSERT_TRUE(render());
    EXPECT_EQ(drawnNow()["root scene"], std::vector<std::int32_t>{0}) << "the nested scene went missing";
    // The frames after it are the output's own.
    EXPECT_EQ(Cache::MakeSceneFileName(1), L"*1*");
}

}  // namespace

}  // namespace nested_scene_test
