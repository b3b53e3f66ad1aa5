#include <gtest/gtest.h>

#include "ScriptHarness.h"
#include "core/Singleton.h"
#include "effect/script/SceneChangeScript.h"
#include "media/Direct3DService.h"
#include "media/MediaTestSupport.h"
#include "media/ResourceBuffer.h"
#include "script/ScriptPluginInstance.h"

// The filter object draws with its own part (ScriptFilterObjectDrawTest).
TEST(OutputToResource, ChoosesTheDrawingPartOfTheObject)
{
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3d;
    Media::ResourceBuffer target(8, 8);
    Media::ResourceBuffer source(4, 4);
    Render::RenderVideoTargetObjectView view;

    const struct {
        const char* name;
        std::shared_ptr<Effect::EffectBase> first;
        const char* expected;
    } cases[] = {
        {"scene change", std::make_shared<Effect::SceneChangeScript>(L"scn"),
         "not built.\n\n[Place]\nEffect::SceneChangeScript::drawToResource()"},
        {"no output effect", nullptr, "WARN|Plugin::ScriptPluginInstance::outputToResource|not output shader effect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptHarness h;
        if (c.first) {
            h.object->effects.list.insert(h.object->effects.list.begin(), c.first);
        }
        std::string error;
        {
            auto instance = h.engine->createEffectInstance(*h.effect, h.context);
            try {
                instance->outputToResource(view, target, source, nullptr);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        const std::string got = !error.empty() ? error : h.log.texts().empty() ? "" : h.log.texts().back();
        EXPECT_EQ(got, c.expected);
    }
}
