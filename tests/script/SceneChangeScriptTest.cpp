// A scene-change script on the real LuaJIT: it gets the earlier picture and the progress
// and draws into the frame; a failing one is logged and leaves the frame as it was.
#include "effect/script/SceneChangeScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptHarness.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "media/ObjectShaderSupport.h"
#include "render/RenderVideoWorker.h"
#include "script/EffectScriptRun.h"
#include "script/ScriptPluginInstance.h"

namespace scene_change_script_test {

namespace {

using ShaderTest::Image;
using ShaderTest::Pixel;

constexpr int kWidth = 16;
constexpr int kHeight = 9;

TEST(SceneChangeScriptTest, DrawsTheEarlierPictureAtItsProgressOrLeavesTheFrameOnFailure)
{
    ShaderTest::shared();
    System::ScopedHooks<Effect::EffectHooks> hooks(Effect::effectHooks());
    // The effect gets to the script runner through this hook, so it has to be set before
    // controlVideo is called.
    hooks->runSceneChangeScript = &Plugin::runSceneChangeScript;
    const Image earlier = ShaderTest::fixture(5, kWidth, kHeight);
    const Image now = ShaderTest::fixture(9, kWidth, kHeight);
    struct Case {
        const char* script;
        const char* warning;
    };
    // The first script draws with an opacity of one minus the progress, so the earlier picture
    // fades out; a null warning marks the case that must succeed and log nothing.
    const Case cases[] = {
        {"obj.draw(0, 0, 0, 1, 1 - obj.getvalue('scenechange'))", nullptr},
        {"error('no more')", "script exception: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptHarness h;
        auto effect = std::make_shared<Effect::SceneChangeScript>(L"場面");
        effect->getScriptResource()->engine = h.engine;
        effect->getScriptResource()->text = c.script;
        // The object covers frames 30 to 59, which puts 29 steps between its first and last frame.
        // Frame 45 below is 15 steps in, so the script should read a progress of 15/29.
        h.object = std::make_shared<Edit::Object>(1, 30, 59);
        h.object->effects.list = {effect};
        h.context.object = h.object;
        h.context.layer = 1;
        h.context.frame = 45;
        h.context.time = 45.0;
        auto frame = ObjectTest::frame(now);
        // The view takes a plain pointer, so frame has to stay alive until the picture has been
        // read back.
        h.context.view.target = frame.get();
        auto before = std::make_shared<Render::RenderVideoWorker::RenderingBuffer>(Media::Direct3DService::Get());
        before->createTexture2D(kWidth, kHeight);
        ObjectTest::preset(before->texture, earlier);
        // The target already holds the present picture; the earlier one reaches the script only
        // through this buffer.
        h.context.preInputBuffer = before;

        // The script's error must end inside controlVideo and turn into a log line; it may not
        // reach the caller.
        EXPECT_NO_THROW(effect->controlVideo(h.context));
        const Image got = ObjectTest::readBack(*frame);
        if (c.warning == nullptr) {
            // One minus the progress: 14/29, about 0.483.
            const float a = 1.0f - 15.0f / 29.0f;
            // Source-over with premultiplied colour: all four channels of the earlier picture are
            // scaled by a, then the frame is scaled by what that alpha leaves free. Where the
            // earlier picture is opaque, b[3] is about 0.483 and the frame keeps about 0.517 of
            // itself.
            ShaderTest::expectNear(got, ShaderTest::made(kWidth, kHeight, [&](int x, int y) {
                                       const Pixel b = ShaderTest::scale(earlier.at(x, y), a);
                                       const Pixel f = ShaderTest::scale(now.at(x, y), 1.0f - b[3]);
                                       return Pixel{b[0] + f[0], b[1] + f[1], b[2] + f[2], b[3] + f[3]};
                                   }),
                                   "the earlier picture over the frame");
            EXPECT_FALSE(h.log.contains("WARN|") || h.log.contains("ERROR|")) << ::testing::PrintToString(h.log.texts());
        } else {
            ShaderTest::expectNear(got, now, "the frame as it was");
            const auto lines = h.log.texts();
            ASSERT_FALSE(lines.empty());
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix. The script's own message is looked for separately, anywhere in the line.
            EXPECT_EQ(lines.back().rfind("WARN|Effect::SceneChangeScript::controlVideo|script exception: ", 0), 0u)
                << lines.back();
            EXPECT_NE(lines.back().find("no more"), std::string::npos) << lines.back();
        }
    }
}

// A script's drawing into a picture goes through the scene change's own drawing part.
TEST(SceneChangeScriptTest, DrawsIntoPicturesThroughItsDrawingPart)
{
    ShaderTest::shared();
    ScriptHarness h;
    // The scene change goes to the front of the object's effects, while the instance below is made
    // for the harness's own effect. The drawing part therefore has to be found through the object.
    h.object->effects.list.insert(h.object->effects.list.begin(), std::make_shared<Effect::SceneChangeScript>(L"scn"));
    const Image source = ShaderTest::fixture(2, kWidth, kHeight);
    auto picture = ShaderTest::upload(source);
    // The blank target has the size of the picture, so a drawing at 1:1 must reproduce every pixel
    // of it.
    auto target = ShaderTest::upload(ShaderTest::blank(kWidth, kHeight));
    Render::RenderVideoTargetObjectView view;
    {
        // The inner block destroys the instance before the target and the log are looked at.
        auto instance = h.engine->createEffectInstance(*h.effect, h.context);
        instance->outputToResource(view, *target, *picture, nullptr);
    }
    ShaderTest::expectNear(ObjectTest::readBack(*target), source, "the picture 1:1");
    EXPECT_FALSE(h.log.contains("WARN|") || h.log.contains("ERROR|")) << ::testing::PrintToString(h.log.texts());
}

}  // namespace

}  // namespace scene_change_script_test
