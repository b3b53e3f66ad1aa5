/*
 * Runs small Lua snippets that call obj.effect, obj.multiobject, obj.data, RGB and HSV, and checks
 * what reached the test effects, what was logged and what the script got back. The test effects
 * write each call into two vectors at namespace scope, because obj.effect by name works through
 * the effect service and a test holds no pointer to the filter that ran. Those vectors outlive a
 * test, so SetUp empties them, and tests that loop over cases empty them again. Settings, GPU
 * service and effect service are made in that order once for the suite and deleted in reverse.
 * Images go in through the fixture's image member, which run hands to the script and takes back.
 */
#include "script/ScriptObjFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "ScriptFunctionRun.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemString.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"

namespace script_effect_functions_test {

namespace {

// What the recording filter saw in one call.
struct FilterCall {
    double strength = 0.0;
    std::wstring label;
    bool frameBuffer = false;
    std::uint32_t width = 0;
};
// Filled by RecordingFilter::filterVideo in call order. Tests check its size with ASSERT before
// they index it, since a filter that never ran leaves it empty.
std::vector<FilterCall> filterCalls;

// A video filter that records its items and the context, and doubles the image's width.
class RecordingFilter : public Effect::EffectBase {
public:
    RecordingFilter() : EffectBase(L"記録フィルタ", Effect::EffectKind::Filter, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<RecordingFilter>(); }
    std::unique_ptr<Media::ResourceBuffer> filterVideo(Render::RenderVideoTargetObject& context,
                                                       std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        // Recorded before the new image is made, so the width is that of the image handed in, not
        // the doubled one.
        filterCalls.push_back({strength.getPointValueDouble(0), label.value, context.frameBuffer, image->width});
        // A new image of another size takes the place of the given one. A script that reads obj.w
        // afterwards can therefore tell that the result came back: 4 becomes 8.
        return std::make_unique<Media::ResourceBuffer>(image->width * 2, image->height);
    }

    // The defaults 10 and なし are what a test sees when a script does not set the item, or when its
    // value was not accepted.
    Effect::EffectItemNumber strength{items, L"強さ", 10.0, 0.0, 100.0, 0.1};
    Effect::EffectItemString label{items, L"名前", L"なし"};
};

// An audio filter by a name scripts may try.
class AudioOnlyFilter : public Effect::EffectBase {
public:
    // It is a filter, but for audio. obj.effect has to refuse it just as it refuses an unknown
    // name, which EffectNamesThatAreNoVideoFilter checks.
    AudioOnlyFilter() : EffectBase(L"音だけ", Effect::EffectKind::Filter, Effect::EffectMedia::Audio, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<AudioOnlyFilter>(); }
};

struct DrawCall {
    const char* part;
    std::int32_t index;
    std::int32_t count;
    std::uint32_t width;
};
// Filled by RecordingOutput::outputVideo, one entry for each piece drawn, in drawing order.
std::vector<DrawCall> drawCalls;

class PlainInput : public Effect::EffectBase {
public:
    PlainInput() : EffectBase(L"入力", Effect::EffectKind::Input, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainInput>(); }
};

// An output stage that records what it is given to draw.
class RecordingOutput : public Effect::EffectBase {
public:
    RecordingOutput() : EffectBase(L"記録描画", Effect::EffectKind::Output, Effect::EffectMedia::Video, L"テスト") {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<RecordingOutput>(); }
    Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context) override
    {
        // The view is handed back as it stands, so the output stage adds no placement of its own.
        return context.view;
    }
    void outputVideo(Render::RenderVideoTargetObject& context, Media::RenderBuffer&,
                     std::unique_ptr<Media::ResourceBuffer>&& image) override
    {
        // The image is only read and not moved from, so it stays with the caller and the next
        // piece can go on from it. A missing image is recorded as width 0.
        drawCalls.push_back({"output", context.instanceIndex, context.instanceCount, image ? image->width : 0});
    }
};

// The settings (with an older item name of the recording filter), the GPU and
// the effect service with the two test filters, made once per program.
class ScriptEffectFunctionsTest : public ScriptFunctionRun {
protected:
    static void SetUpTestSuite()
    {
        const auto install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        // Appended to the copy in the install folder before the settings read it. The leading line
        // break keeps the section header on a line of its own even if the file does not end with
        // one. The entry maps the older name strength to the item 強さ, which one case of
        // EffectParameters relies on.
        std::ofstream(install / "effect.conf", std::ios::binary | std::ios::app)
            << "\r\n[OldScript.記録フィルタ]\r\nstrength=強さ\r\n";
        settings = new System::Singleton<Setting::SettingService>();
        // Suites that ran earlier in the same process may hold the settings already: merge the older name in.
        System::Singleton<Setting::SettingService>::getInstance()->effect.loadFile((install / "effect.conf").wstring(),
                                                                                   true);
        direct3D = new System::Singleton<Media::Direct3DService>();
        effects = new System::Singleton<Effect::EffectService>();
        Effect::EffectService& service = *System::Singleton<Effect::EffectService>::getInstance();
        // Registering needs the effect service to exist, so it comes last. From here on scripts
        // can reach both filters by name.
        service.registerEffect<RecordingFilter>();
        service.registerEffect<AudioOnlyFilter>();
    }
    static void TearDownTestSuite()
    {
        // Reverse of the order in SetUpTestSuite, so each service goes while those made before it
        // still exist.
        delete effects;
        delete direct3D;
        delete settings;
        System::FileName::resetVariableList();
    }

    void SetUp() override
    {
        filterCalls.clear();
        drawCalls.clear();
    }

    // An object as the timeline makes it: input, output, then the running script.
    void useOrdinaryObject()
    {
        // This replaces the list from the base fixture, which held the script filter alone. The
        // script is now last, so an effect that a test pushes afterwards counts as one that
        // follows the script.
        object->effects.list = {std::make_shared<PlainInput>(), std::make_shared<RecordingOutput>(), filter};
        context.chain = std::make_shared<Render::RenderVideoTargetObject::Chain>(1, object);
    }

    // Needed before each run that expects an image of a known size, because run leaves behind
    // whatever image the script ended with.
    void giveImage(std::uint32_t width, std::uint32_t height)
    {
        image = std::make_unique<Media::ResourceBuffer>(width, height);
    }

    // Static because SetUpTestSuite and TearDownTestSuite are static and the services are shared
    // by the tests of the suite.
    static System::Singleton<Setting::SettingService>* settings;
    static System::Singleton<Media::Direct3DService>* direct3D;
    static System::Singleton<Effect::EffectService>* effects;
};
System::Singleton<Setting::SettingService>* ScriptEffectFunctionsTest::settings = nullptr;
System::Singleton<Media::Direct3DService>* ScriptEffectFunctionsTest::direct3D = nullptr;
System::Singleton<Effect::EffectService>* ScriptEffectFunctionsTest::effects = nullptr;

TEST_F(ScriptEffectFunctionsTest, EffectByNameRunsTheFilterOnTheImage)
{
    for (Plugin::LuaBase* engine : engines()) {
        SCOPED_TRACE(engine->tag);
        filterCalls.clear();
        log.lines.clear();
        giveImage(4, 2);
        // Set to true so that two things show: the filter must see false during its run, and the
        // context must hold true again afterwards.
        context.frameBuffer = true;
        const Outcome outcome =
            run(*engine, "local before = obj.w obj.effect('記録フィルタ', '強さ', 25, '名前', '赤') result = before .. ',' .. obj.w");
        EXPECT_EQ(outcome.error, "");
        // obj.w is read again after the filter changed the image.
        EXPECT_EQ(outcome.result, "4,8");
        // ASSERT rather than EXPECT, since the lines below index the first entry.
        ASSERT_EQ(filterCalls.size(), 1u);
        EXPECT_EQ(filterCalls[0].strength, 25.0);
        EXPECT_EQ(filterCalls[0].label, L"赤");
        EXPECT_FALSE(filterCalls[0].frameBuffer) << "the filter runs as on an object";
        EXPECT_EQ(filterCalls[0].width, 4u);
        EXPECT_TRUE(context.frameBuffer) << "the flag comes back";
        EXPECT_EQ(lines(), std::vector<std::string>{});
        context.frameBuffer = false;
    }
}

TEST_F(ScriptEffectFunctionsTest, EffectParameters)
{
    // The expected strength, label and log lines of one call. An item the call does not set is
    // expected at its default, 10 or なし.
    struct Case {
        const char* script;
        double strength;
        const wchar_t* label;
        std::vector<std::string> lines;
    };
    // In the 重さ case the unknown name is logged and only its own pair is skipped, so 強さ still
    // becomes 30. In the case with a table as value the list stops there: 名前 is never reached,
    // both items keep their defaults, and nothing is logged.
    const Case cases[] = {
        // A number's text goes in as the run time writes it; text as it is.
        {"obj.effect('記録フィルタ', '強さ', 12.5)", 12.5, L"なし", {}},
        {"obj.effect('記録フィルタ', '強さ', '40')", 40.0, L"なし", {}},
        {"obj.effect('記録フィルタ', '名前', 7)", 10.0, L"7", {}},
        // The older name of the item, from the effect settings.
        {"obj.effect('記録フィルタ', 'strength', 60)", 60.0, L"なし", {}},
        {"obj.effect('記録フィルタ', '重さ', 1, '強さ', 30)",
         30.0,
         L"なし",
         {"SCRIPT|テスト|invalid filter effect param. effect=記録フィルタ param=重さ"}},
        // A value of another type ends the list; a last name without a value is ignored.
        {"obj.effect('記録フィルタ', '強さ', {}, '名前', 'x')", 10.0, L"なし", {}},
        {"obj.effect('記録フィルタ', '強さ', 50, '名前')", 50.0, L"なし", {}},
    };
    // These cases run on LuaJIT only, through the run overload without an engine.
    for (const Case& c : cases) {
        filterCalls.clear();
        log.lines.clear();
        giveImage(2, 2);
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "") << c.script;
        ASSERT_EQ(filterCalls.size(), 1u) << c.script;
        EXPECT_EQ(filterCalls[0].strength, c.strength) << c.script;
        EXPECT_EQ(filterCalls[0].label, c.label) << c.script;
        EXPECT_EQ(lines(), c.lines) << c.script;
    }
}

TEST_F(ScriptEffectFunctionsTest, EffectNamesThatAreNoVideoFilter)
{
    // Each of these names gives exactly one log line and no script error, and the script goes on
    // to read obj.w as 2.
    for (const char* name : {"無いフィルタ", "音だけ", "標準描画"}) {
        log.lines.clear();
        giveImage(2, 2);
        const Outcome outcome = run(std::string("obj.effect('") + name + "') result = obj.w");
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.result, "2") << name << ": the image is unchanged";
        EXPECT_EQ(lines(), std::vector<std::string>{std::string("SCRIPT|テスト|invalid filter effect. effect=") + name});
    }
    // Without an image nothing is looked up or logged.
    log.lines.clear();
    image.reset();
    EXPECT_EQ(run("obj.effect('無いフィルタ')").error, "");
    EXPECT_EQ(lines(), std::vector<std::string>{});
    // SetUp emptied the vector and nothing here clears it again, so this covers the refused names
    // as well as the run without an image.
    EXPECT_TRUE(filterCalls.empty());
}

TEST_F(ScriptEffectFunctionsTest, EffectWithoutNameRunsTheFiltersThatFollow)
{
    useOrdinaryObject();
    // Pushed after the script filter, so it is what obj.effect() without a name has to run. The
    // width goes from 3 to 6.
    object->effects.list.push_back(std::make_shared<RecordingFilter>());
    giveImage(3, 1);
    const Outcome outcome = run("obj.effect() result = obj.w");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.result, "6");
    ASSERT_EQ(filterCalls.size(), 1u);
    EXPECT_EQ(filterCalls[0].width, 3u);
    // A filter object runs its filters itself: nothing happens then.
    filterCalls.clear();
    // With this flag the context looks as it does when a filter object runs its chain. The filter
    // after the script must then stay untouched, and the width stays 3.
    context.frameBuffer = true;
    giveImage(3, 1);
    EXPECT_EQ(run("obj.effect() result = obj.w").result, "3");
    EXPECT_TRUE(filterCalls.empty());
    // Nor without an image.
    context.frameBuffer = false;
    image.reset();
    // With no image obj.w reads as 0 and raises no error.
    EXPECT_EQ(run("obj.effect() result = obj.w").result, "0");
    EXPECT_TRUE(filterCalls.empty());
}

TEST_F(ScriptEffectFunctionsTest, MultiObjectDrawsEachPieceThroughTheOutputStage)
{
    useOrdinaryObject();
    object->effects.list.push_back(std::make_shared<RecordingFilter>());
    Media::RenderBuffer frame;
    // The buffer only has to exist. It gets no texture, because RecordingOutput never draws into
    // it.
    context.view.target = &frame;
    giveImage(5, 5);
    const Outcome outcome = run("obj.multiobject(3, function() end) result = obj.w");
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.drawn);
    // Each piece runs the filters after the script, on the image the last one left.
    ASSERT_EQ(filterCalls.size(), 3u);
    ASSERT_EQ(drawCalls.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        // The image is carried from piece to piece and doubled each time. The filter sees 5, 10
        // and 20, the output stage gets 10, 20 and 40, and the script reads 40 at the end.
        EXPECT_EQ(filterCalls[i].width, 5u << i);
        EXPECT_STREQ(drawCalls[i].part, "output");
        EXPECT_EQ(drawCalls[i].index, i);
        EXPECT_EQ(drawCalls[i].count, 3);
        EXPECT_EQ(drawCalls[i].width, 10u << i);
    }
    EXPECT_EQ(outcome.result, "40");
    // Without a frame to draw into, nothing is drawn.
    drawCalls.clear();
    // Only the drawing is checked here: no call may reach the output stage when the view has no
    // target, and the script must still end without an error.
    context.view.target = nullptr;
    giveImage(5, 5);
    EXPECT_EQ(run("obj.multiobject(2, function() end)").error, "");
    EXPECT_TRUE(drawCalls.empty());
}

TEST_F(ScriptEffectFunctionsTest, Data)
{
    std::vector<Effect::EffectItem*>& items = filter->items;
    const std::uint8_t bytes[] = {1, 2, 3};
    auto block = std::make_unique<Effect::EffectItemData>(items, L"block", sizeof bytes, bytes);
    // Taken before the item is moved into the map. Moving the unique_ptr leaves the item where it
    // is, so the address still holds when the script asks for it.
    const std::uint8_t* address = block->bytes.data();
    // The map key carries the prefix data. while the script passes the bare name. That is why
    // obj.data('block') finds this entry and obj.data('data.block') does not.
    filter->scriptItems["data.block"] = std::move(block);
    // An item without bytes and an item of another type are both under valid keys, yet obj.data
    // must report them like a name that does not exist.
    filter->scriptItems["data.empty"] = std::make_unique<Effect::EffectItemData>(items, L"empty", 0, nullptr);
    filter->scriptItems["data.number"] =
        std::make_unique<Effect::EffectItemNumber>(items, L"number", 1.0, 0.0, 10.0, 1.0);
    char pointer[64];
    // Lua's tostring writes a userdata value as its type name and its address, so equal text means
    // the script got the pointer to the item's own bytes and not to a copy.
    std::snprintf(pointer, sizeof pointer, "userdata: %p", static_cast<const void*>(address));
    for (Plugin::LuaBase* engine : engines()) {
        SCOPED_TRACE(engine->tag);
        const Outcome found = run(*engine, "result = tostring(obj.data('block'))");
        EXPECT_EQ(found.error, "");
        EXPECT_EQ(found.result, pointer);
        // Only the end of the message is compared, as the engines may put a chunk name and line in
        // front.
        for (const char* script : {"obj.data('none')", "obj.data('empty')", "obj.data('number')", "obj.data('data.block')"}) {
            EXPECT_TRUE(endsWith(run(*engine, script).error, "invalid data name")) << script;
        }
        // A missing argument fails the argument check, with a message of its own rather than the
        // one for an unknown name.
        EXPECT_TRUE(endsWith(run(*engine, "obj.data()").error, "bad argument #1 (string expected, got no value)"));
    }
}

TEST_F(ScriptEffectFunctionsTest, ColoursMoveOverTheObject)
{
    struct Case {
        double time;
        const char* script;
        const char* expected;
    };
    // The object runs from frame 10 to 19: ten frames.
    const Case cases[] = {
        {10.0, "result = RGB(10, 20, 30, 255, 100, 50)", "660510"},
        {12.0, "result = RGB(0, 0, 0, 255, 100, 50)", "3347466"},
        {14.5, "result = RGB(0, 0, 0, 255, 255, 255)", "7566195"},
        // Out-of-range colours are clamped after moving.
        {15.0, "result = RGB(-100, 0, 0, 400, 0, 0)", "9830400"},
        {10.0, "result = HSV(0, 100, 100, 240, 100, 100)", "16711680"},
        {12.0, "result = HSV(0, 100, 100, 240, 100, 100)", "16763904"},
    };
    for (const Case& c : cases) {
        // The time keeps its fraction while the frame is cut to a whole number. The case at 14.5
        // tells them apart: 0.45 gives 115 for each channel, where frame 14 would give 102.
        context.time = c.time;
        context.frame = static_cast<std::int32_t>(c.time);
        const Outcome outcome = run(c.script);
        EXPECT_EQ(outcome.error, "") << c.script;
        EXPECT_EQ(outcome.result, c.expected) << c.script << " at " << c.time;
    }
}

}  // namespace

}  // namespace script_effect_functions_test
