/*
 * Checks that the script effect takes the default engine from the effect hooks, shares its
 * resource with copies, and runs its script on an image that it passes on. The second test chains
 * three runs on one context, so each starts from the image and position the last one left.
 */
#include <gtest/gtest.h>

#include "ScriptHarness.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "effect/filter/ScriptEdit.h"
#include "media/Direct3DService.h"
#include "media/MediaTestSupport.h"
#include "media/ResourceBuffer.h"
#include "script/EffectScriptRun.h"

TEST(ScriptEdit, TakesTheDefaultEngineAndItsCopiesShareIt)
{
    ScriptHarness h;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    // The lambda refers to h, which is declared before hooks and so outlives it.
    Effect::effectHooks().defaultScriptEngine = [&h]() -> std::shared_ptr<Plugin::ScriptPlugin> { return h.engine; };
    Effect::ScriptEdit prototype;
    prototype.createResource();
    EXPECT_EQ(prototype.getScriptResource()->engine, h.engine);
    auto copy = prototype.create();
    copy->shareResource(prototype);
    EXPECT_EQ(static_cast<Effect::ScriptEdit&>(*copy).getScriptResource(), prototype.getScriptResource());
}

TEST(ScriptEdit, PassesItsImageOnAndEndsTheChainWhenTheScriptFails)
{
    MediaTest::Settings settings;
    System::Singleton<Media::Direct3DService> direct3d;
    ScriptHarness h;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    Effect::effectHooks().runEffectScript = &Plugin::runEffectScript;
    Effect::ScriptEdit edit;
    edit.getScriptResource()->engine = h.engine;

    auto image = std::make_unique<Media::ResourceBuffer>(16, 8);
    // Kept to show that the same buffer comes back, not a copy.
    Media::ResourceBuffer* const given = image.get();
    auto result = edit.filterVideo(h.context, std::move(image));
    EXPECT_EQ(result.get(), given);

    // The script sees the image's size.
    edit.script.text = L"assert(obj.w == 16 and obj.h == 8) obj.ox = obj.w";
    result = edit.filterVideo(h.context, std::move(result));
    EXPECT_EQ(result.get(), given);
    EXPECT_EQ(h.context.view.position[0], 16.0f);

    // obj.ox is set before the error, so a position that stays at 16 shows that the change was
    // discarded.
    edit.script.text = L"obj.ox = 1 error('late')";
    result = edit.filterVideo(h.context, std::move(result));
    EXPECT_EQ(result, nullptr);
    // A failed run writes nothing back.
    EXPECT_EQ(h.context.view.position[0], 16.0f);
    EXPECT_EQ(h.log.count("WARN|Effect::ScriptEdit::filterVideo|script exception: [string \"obj.ox = 1 error('late')\"]:1: late"), 1);
}
