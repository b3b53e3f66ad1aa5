#include <gtest/gtest.h>

#include "ScriptHarness.h"
#include "core/Singleton.h"
#include "media/Direct3DService.h"
#include "media/MediaTestSupport.h"
#include "media/ResourceBuffer.h"
#include "script/ScriptPluginInstance.h"

// The filter object and scene-change scripts draw with their own parts (ScriptFilterObjectDrawTest and
// the scene change's tests); an object without an output shader effect draws nothing and says so.
TEST(OutputToResource, WithoutAnOutputShaderEffectNothingIsDrawn)
{
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3d;
    Media::ResourceBuffer target(8, 8);
    Media::ResourceBuffer source(4, 4);
    Render::RenderVideoTargetObjectView view;
    ScriptHarness h;
    {
        auto instance = h.engine->createEffectInstance(*h.effect, h.context);
        instance->outputToResource(view, target, source, nullptr);
    }
    ASSERT_FALSE(h.log.texts().empty());
    EXPECT_EQ(h.log.texts().back(), "WARN|Plugin::ScriptPluginInstance::outputToResource|not output shader effect");
}
