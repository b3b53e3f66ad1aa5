/*
 * Runs ScriptFilter with a real script engine and checks how values, images and failures pass
 * through filterVideo. The fixture sets two hooks: one runs the script, the other answers each
 * engine lookup with the harness's engine. A prototype loads the script once, and copies made from
 * it share that script but hold their own item values. A successful run passes the image on, while
 * a failed one returns null and logs a warning.
 */
#include "effect/script/ScriptFilter.h"

#include <gtest/gtest.h>

#include "ScriptHarness.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "media/Direct3DService.h"
#include "media/MediaTestSupport.h"
#include "media/ResourceBuffer.h"
#include "script/EffectScriptRun.h"

namespace {

class ScriptFilterTest : public testing::Test {
protected:
    ScriptFilterTest()
    {
        hooks->runEffectScript = &Plugin::runEffectScript;
        hooks->findScriptEngine = [this](const char*) -> std::shared_ptr<Plugin::ScriptPlugin> { return h.engine; };
    }

    // Both steps are needed: create gives a new filter, and shareResource ties it to the
    // prototype's script record, through which a later reload reaches it.
    std::shared_ptr<Effect::ScriptFilter> copyOf(Effect::ScriptFilter& prototype)
    {
        auto copy = std::static_pointer_cast<Effect::ScriptFilter>(prototype.create());
        copy->shareResource(prototype);
        return copy;
    }

    // The order of these members matters. They are destroyed from the last to the first, so hooks
    // goes while h, which its lambda reads, still exists.
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3d;
    ScriptHarness h;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
};

TEST_F(ScriptFilterTest, ItemsReachTheScriptAndTheImageGoesOn)
{
    Effect::ScriptFilter prototype(L"Blur@fx");
    // The header lines declare four items with the defaults 20, 5, true and {1,2}. The assert
    // makes the run fail if the last two do not arrive. The first run then gives x = 0 + 20 and y
    // = 5 + 16, the image width.
    prototype.loadScript({L"Blur@fx", "--track0:Move,-100,100,20\n--track@up:Up,0,50,5\n"
                                      "--check@flip:Flip,true\n--value@pts:P,{1,2}\n"
                                      "assert(flip == true and pts[2] == 2)\n"
                                      "obj.ox = obj.ox + obj.track0 obj.oy = up + obj.w\n"},
                         L"/scripts", nullptr, nullptr);
    ASSERT_EQ(prototype.getScriptResource()->engine, h.engine);
    auto first = copyOf(prototype);
    auto second = copyOf(prototype);
    // Copies keep their own values.
    Effect::EffectItem::to<Effect::EffectItemNumber>(*second->scriptItems.at("track0")).setValueAt(-30.0, 0);

    auto image = std::make_unique<Media::ResourceBuffer>(16, 8);
    Media::ResourceBuffer* const given = image.get();
    auto result = first->filterVideo(h.context, std::move(image));
    EXPECT_EQ(result.get(), given);
    EXPECT_EQ(h.context.view.position[0], 20.0f);
    EXPECT_EQ(h.context.view.position[1], 21.0f);
    result = second->filterVideo(h.context, std::move(result));
    // The context is not reset between the runs, so the second copy adds its -30 to the 20 left by
    // the first.
    EXPECT_EQ(h.context.view.position[0], -10.0f);

    // One record: a reload reaches both copies at their next run; their items stay.
    prototype.reloadScript({L"Blur@fx", "obj.ox = 1000"});
    for (auto* copy : {first.get(), second.get()}) {
        result = copy->filterVideo(h.context, std::move(result));
        ASSERT_EQ(result.get(), given);
        EXPECT_EQ(h.context.view.position[0], 1000.0f);
        EXPECT_EQ(copy->scriptItems.size(), 4u);
    }
    EXPECT_FALSE(h.log.contains("WARN"));
}

TEST_F(ScriptFilterTest, AFailingScriptEndsTheChainWithOneWarningPerFrame)
{
    Effect::ScriptFilter prototype(L"Broken");
    prototype.loadScript({L"Broken", "--track0:A,0,1,0\nerror('boom')\n"}, L"/scripts", nullptr, nullptr);
    auto copy = copyOf(prototype);
    for (int frame = 0; frame < 3; ++frame) {
        // A new image for each frame, because the failed run consumes it and returns null.
        auto result = copy->filterVideo(h.context, std::make_unique<Media::ResourceBuffer>(4, 4));
        EXPECT_EQ(result, nullptr);
    }
    long warnings = 0;
    for (const std::string& line : h.log.texts()) {
        // The whole condition is added as 0 or 1: a line counts if it starts with the prefix and
        // also names the script's own error.
        warnings += line.rfind("WARN|Effect::ScriptFilter::filterVideo|script exception: ", 0) == 0
                    && line.find("boom") != std::string::npos;
    }
    EXPECT_EQ(warnings, 3);

    // Without an engine the run fails the same way.
    Effect::ScriptFilter bare(L"Bare");
    EXPECT_EQ(bare.filterVideo(h.context, std::make_unique<Media::ResourceBuffer>(4, 4)), nullptr);
    EXPECT_TRUE(h.log.contains("WARN|Effect::ScriptFilter::filterVideo|script exception: "));
}

}  // namespace
