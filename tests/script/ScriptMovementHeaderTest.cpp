/*
 * Feeds header text to a movement script and checks the options, parameters, engine, label and
 * information read from its directive lines. Engine lookups go through a hook that answers with
 * one of two real Lua engines or throws, and records each tag asked for, so a case can follow the
 * fallback to the default. Trouble in a header shows as a warning in the harness log, which the
 * cases read back after the parse.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptHarness.h"
#include "core/Exception.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptMovement.h"
#include "script/EffectScriptRun.h"

namespace {

// Two real engines behind the engine lookup: "luaJIT" (the default) and "lua".
class ScriptMovementHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        plain->tag = "lua";
        Effect::effectHooks().runMovementScript = &Plugin::runMovementScript;
        // A null tag stands for the default and is recorded as "luaJIT". Any tag other than the
        // two known ones throws, which is what drives the fallback.
        Effect::effectHooks().findScriptEngine = [this](const char* tag) -> std::shared_ptr<Plugin::ScriptPlugin> {
            const std::string key = tag != nullptr ? tag : "luaJIT";
            asked.push_back(key);
            if (key == "luaJIT") {
                return h.engine;
            }
            if (key == "lua") {
                return plain;
            }
            throw System::makeException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.", key);
        };
    }

    // Keeps only warnings from the given source, so other log lines of the engines do not disturb
    // the counts. The level is recognised by the address of the WARN object.
    std::vector<std::string> warnings(const char* source) const
    {
        std::vector<std::string> lines;
        for (const auto& line : h.log.snapshot()) {
            if (line.type == &System::Log::WARN && line.source == source) {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    // Declared before plain, whose initializer takes the lock from it; both engines are therefore
    // built on the same lock.
    ScriptHarness h;
    std::shared_ptr<Plugin::LuaBase> plain = std::make_shared<Plugin::LuaScript>(h.lock);
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    std::vector<std::string> asked;
};

}  // namespace

TEST_F(ScriptMovementHeader, HeadersSetOptionsParametersEngineAndLabel)
{
    const struct {
        const char* text;
        // -1 means that the header has no speed line. A bare "--speed" gives 0 and 0, and in
        // "--speed: 3 , " the 3 becomes 1 and the blank 0.
        std::int32_t accelerate, decelerate, whole;
        std::uint8_t anyFrame, timeCurve;
        // Names and defaults need not have the same length: "--param:15" has no comma and adds
        // only a default. The row with three param lines therefore ends with two names but three
        // values, and 速さ, the second name, belongs to the third value.
        std::vector<std::wstring> names;
        std::vector<double> defaults;
        const char* engine;
        const wchar_t* label;
        const wchar_t* information;
    } rows[] = {
        {"", -1, -1, 0, 1, 0, {}, {}, "luaJIT", L"", L""},
        {"--speed:1,0\r\nreturn 0", 1, 0, 0, 1, 0, {}, {}, "luaJIT", L"", L""},
        {"--speed:0,1", 0, 1, 0, 1, 0, {}, {}, "luaJIT", L"", L""},
        {"--speed", 0, 0, 0, 1, 0, {}, {}, "luaJIT", L"", L""},
        {"--speed: 3 , ", 1, 0, 0, 1, 0, {}, {}, "luaJIT", L"", L""},
        {"--param:間隔,15\n--param:15\r--param: 速さ , 2.5", -1, -1, 0, 1, 0, {L"間隔", L"速さ"}, {15, 15, 2.5},
         "luaJIT", L"", L""},
        {"--param:", -1, -1, 0, 1, 0, {}, {0}, "luaJIT", L"", L""},
        // Something after the ',' makes a name, even a blank.
        {"--param:n, ", -1, -1, 0, 1, 0, {L"n"}, {0}, "luaJIT", L"", L""},
        {"--twopoint", -1, -1, 2, 1, 0, {}, {}, "luaJIT", L"", L""},
        {"--timecontrol", -1, -1, 0, 0, 1, {}, {}, "luaJIT", L"", L""},
        {"--script:lua", -1, -1, 0, 1, 0, {}, {}, "lua", L"", L""},
        {"--label:動き\\曲線\n--information:説明 v1", -1, -1, 0, 1, 0, {}, {}, "luaJIT", L"動き\\曲線", L"説明 v1"},
        // Keywords inside a long comment are not read, the closing line included.
        {"--[[\n--twopoint\n--speed:1,1 ]]\n--timecontrol", -1, -1, 0, 0, 1, {}, {}, "luaJIT", L"", L""},
        // A line not starting with "--" is no directive, wherever it stands.
        {" --twopoint\nlocal x = 1\n--twopoint", -1, -1, 2, 1, 0, {}, {}, "luaJIT", L"", L""},
    };
    for (const auto& row : rows) {
        // A new object for every row, so no option carries over from the header before.
        Effect::ScriptMovement movement{L"動き"};
        movement.scriptText = row.text;
        std::wstring label;
        movement.makeScriptParams(&label, nullptr);
        EXPECT_EQ(movement.accelerateOption, row.accelerate) << row.text;
        EXPECT_EQ(movement.decelerateOption, row.decelerate) << row.text;
        EXPECT_EQ(movement.wholeObjectOption, row.whole) << row.text;
        EXPECT_EQ(movement.anchorEditAnyFrame, row.anyFrame) << row.text;
        EXPECT_EQ(movement.usesTimeCurve, row.timeCurve) << row.text;
        EXPECT_EQ(movement.paramNames, row.names) << row.text;
        EXPECT_EQ(movement.defaultParams, row.defaults) << row.text;
        ASSERT_NE(movement.engine, nullptr) << row.text;
        EXPECT_EQ(movement.engine->tag, row.engine) << row.text;
        EXPECT_EQ(label, row.label) << row.text;
        EXPECT_EQ(movement.information, row.information) << row.text;
    }
    // Checked once for all rows: even the incomplete directives above are accepted without a
    // warning.
    EXPECT_TRUE(warnings("Effect::ScriptMovement::makeScriptParams").empty());
}

TEST_F(ScriptMovementHeader, NoLabelTargetLeavesTheLabelAlone)
{
    Effect::ScriptMovement movement{L"動き"};
    movement.scriptText = "--label:フォルダ\n--speed:1,1";
    // With a null target the label line is passed over, and the speed line after it must still be
    // read.
    movement.makeScriptParams(nullptr, nullptr);
    EXPECT_EQ(movement.accelerateOption, 1);
    EXPECT_EQ(movement.decelerateOption, 1);
}

TEST_F(ScriptMovementHeader, ABadNumberEndsTheScanKeepingWhatCameBefore)
{
    Effect::ScriptMovement movement{L"動き"};
    movement.scriptText = "--param:a,1\n--param:a,x\n--twopoint";
    movement.makeScriptParams(nullptr, nullptr);
    EXPECT_EQ(movement.paramNames, std::vector<std::wstring>{L"a"});
    EXPECT_EQ(movement.defaultParams, std::vector<double>{1.0});
    EXPECT_EQ(movement.wholeObjectOption, 0);
    const std::vector<std::string> lines = warnings("Effect::ScriptMovement::makeScriptParams");
    ASSERT_EQ(lines.size(), 1u);
    // The warning carries the movement's name, the conversion error and the place, where 2 is the
    // line within the header text.
    EXPECT_EQ(lines[0], "script params load faild [動き]\ninvalid stod argument\n[動き]:2: field VALUE \"x\"");
    // The default engine is still taken.
    EXPECT_EQ(movement.engine, h.engine);
}

TEST_F(ScriptMovementHeader, AnUnknownEngineFallsBackToTheDefaultAndStillGivesValues)
{
    Effect::ScriptMovement movement{L"動き"};
    movement.scriptText = "--script:nothing\n--twopoint\nreturn 7";
    movement.makeScriptParams(nullptr, nullptr);
    // The named engine is looked up first, and its failure leads to a second lookup that gives the
    // default.
    EXPECT_EQ(asked, (std::vector<std::string>{"nothing", "luaJIT"}));
    ASSERT_EQ(movement.engine, h.engine);
    EXPECT_EQ(warnings("Effect::ScriptMovement::makeScriptParams").size(), 1u);
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemNumber item{owner, L"X", 0.0, -1000.0, 1000.0, 0.1};
    // The value comes from running the script on the fallback engine through the runMovementScript
    // hook set in SetUp.
    EXPECT_EQ(movement.getValue(item, h.context.sectionTime, h.context), 7.0);
}

TEST_F(ScriptMovementHeader, TheFilesTagIsTheDefaultEngine)
{
    Effect::ScriptMovement movement{L"動き"};
    movement.scriptText = "return 1";
    // The second argument is the tag used when the header has no script line; passing null, as the
    // other cases do, leaves "luaJIT".
    movement.makeScriptParams(nullptr, "lua");
    EXPECT_EQ(movement.engine, plain);
}
