/*
 * Runs scripts through the harness on the script engine and checks what surrounds the script text
 * itself: the obj values going in and out, item values, error texts and logged lines, path
 * handling, pooling, nesting and locking. A run takes a state from the engine's pool and the
 * script lock, executes its text, and gives both back when its instance is destroyed. Many tests
 * therefore run a second script after the first, to show that a failure or a change left the state
 * usable. Tests that loop over jit cover both engines with the same expectations.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "ScriptHarness.h"
#include "media/ResourceBuffer.h"
#include "effect/filter/ScriptEdit.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemString.h"
#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptMovement.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "script/EffectScriptRun.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptBudget.h"
#include "script/ScriptPluginInstance.h"

namespace {

std::string linesOf(int count, const char* line)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line;
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(ScriptRun, PublishesTheObjectAndWritesBackThePlacement)
{
    ScriptHarness h;
    // Set before the run so that the script finds obj.ox at 5. It adds 40, and the view must then
    // hold 45.
    h.context.view.position[0] = 5.0f;
    const auto r = h.runEffect(
        "assert(obj.layer == 1 and obj.frame == 10 and obj.screen_w == 320 and obj.screen_h == 240)\n"
        "assert(obj.totalframe == 100 and obj.framerate == 30 and obj.ox == 5 and obj.w == 0)\n"
        "assert(math.abs(obj.time - 1/3) < 1e-12 and obj.zoom == 1 and obj.sx == 1)\n"
        "obj.ox = obj.ox + 40 obj.alpha = 0.5 obj.x = 99 obj.ry = 30");
    ASSERT_FALSE(r.failed) << r.error;
    // The write to obj.x must leave the view alone: position[0] comes from ox only, and
    // position[1] stays 0.
    EXPECT_EQ(h.context.view.position[0], 45.0f);
    EXPECT_EQ(h.context.view.alpha, 0.5f);
    EXPECT_EQ(h.context.view.rotation[1], 30.0f);
    EXPECT_EQ(h.context.view.position[1], 0.0f);
}

TEST(ScriptRun, ScaleWriteBackOfOlderAndCurrentScripts)
{
    // The older flag does not change what zoom and aspect do to the view. An aspect of 0.5 leaves
    // x at 0.5 and y at 1; with -0.5 it is the other way round.
    const struct {
        const char* name;
        bool older;
        const char* text;
        float x, y, z;
    } cases[] = {
        {"older zoom", true, "obj.zoom = 2", 2, 2, 2},
        {"older aspect", true, "obj.aspect = 0.5", 0.5f, 1, 1},
        {"older negative aspect", true, "obj.aspect = -0.5", 1, 0.5f, 1},
        {"current sx", false, "obj.sx = 2", 2, 1, 1},
        {"current zoom", false, "obj.zoom = 2", 2, 2, 2},
        {"current aspect", false, "obj.aspect = 0.5", 0.5f, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptHarness h;
        // Has to be set before the run, since each case picks the script's generation through this
        // flag of its resource.
        h.effect->getScriptResource()->lua = c.older;
        const auto r = h.runEffect(c.text);
        ASSERT_FALSE(r.failed) << r.error;
        EXPECT_FLOAT_EQ(h.context.view.scale[0], c.x);
        EXPECT_FLOAT_EQ(h.context.view.scale[1], c.y);
        EXPECT_FLOAT_EQ(h.context.view.scale[2], c.z);
    }
}

TEST(ScriptRun, ItemsReachTheScriptAsValuesNotAsCode)
{
    ScriptHarness h;
    auto& items = h.effect->scriptItems;
    std::vector<Effect::EffectItem*>& owner = h.effect->items;
    // The key decides how a script sees the item: track0 and check0 become fields of obj, while a
    // key that starts with "@local " becomes a local variable of that name.
    items["track0"] = std::make_unique<Effect::EffectItemNumber>(owner, L"X", 0.5, -10.0, 10.0, 0.01);
    items["@local speed"] = std::make_unique<Effect::EffectItemNumber>(owner, L"speed", 0.5, -10.0, 10.0, 0.01);
    items["check0"] = std::make_unique<Effect::EffectItemCheck>(owner, L"c", true, true);
    items["@local quoted"] = std::make_unique<Effect::EffectItemString>(owner, L"s", L"a\"b\nc");
    // Here the item holds a backslash and the letter t, and the script receives a tab. The
    // backslash at the end of the tail item has nothing after it and arrives as it is.
    items["@local tab"] = std::make_unique<Effect::EffectItemString>(owner, L"t", L"x\\ty");
    items["@local tail"] = std::make_unique<Effect::EffectItemString>(owner, L"u", L"end\\");
    // In a multi-line text the backslash before q stays, and CR LF reaches the script as a single
    // LF.
    items["@local text"] = std::make_unique<Effect::EffectItemText>(owner, L"v", L"p\\q\r\n\"r\"");
    items["@local file"] = std::make_unique<Effect::EffectItemFile>(owner, L"f", L"/tmp/a\"b\nc.png", L"");
    // This optional color arrives as nil, whereas the plain color below arrives as the number
    // 0x3366cc, with red in the highest byte.
    items["@local none"] = std::make_unique<Effect::EffectItemColor>(owner, L"n", 1, 2, 3, true,
                                                                     Effect::EffectItemType::ColorOptional);
    items["@local color"] = std::make_unique<Effect::EffectItemColor>(owner, L"k", 0x33, 0x66, 0xcc);
    const auto r = h.runEffect(
        "assert(obj.track0 == 0.5 and speed == 0.5 and obj.check0 == true)\n"
        "assert(quoted == 'a\"b\\nc' and tab == 'x\\ty' and tail == 'end\\\\')\n"
        "assert(text == 'p\\\\q\\n\"r\"' and file == '/tmp/a\"b\\nc.png')\n"
        "assert(none == nil and color == 0x3366cc)\n"
        "error('line 5')");
    ASSERT_TRUE(r.failed);
    // The prelude is one line, so the script's line numbers stand.
    EXPECT_NE(r.error.find(":5: line 5"), std::string::npos) << r.error;
    // The prelude names the locals; their values come as the chunk's arguments.
    EXPECT_EQ(Script::variablePrelude(), "local color,file,none,quoted,speed,tab,tail,text=...;");
    // An item value cannot end its string and run the rest as code.
    items.clear();
    // Either text would set the global injected if it were pasted into the source between quotes,
    // to 1 or to 2. The one nil check covers both items.
    items["@local s"] = std::make_unique<Effect::EffectItemString>(owner, L"s", L"\" injected = 1 --");
    items["@local p"] = std::make_unique<Effect::EffectItemFile>(owner, L"p", L"x\"; injected = 2 --", L"");
    EXPECT_FALSE(h.runEffect("assert(injected == nil and s == '\" injected = 1 --')").failed);
}

TEST(ScriptRun, ABinaryChunkIsRefusedOnBothEngines)
{
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        // Both headers start with the escape byte that marks precompiled code, one in LuaJIT's
        // form and one in Lua's. Each engine has to refuse the other's form as well as its own.
        for (const std::string& text : {std::string("\x1bLJ\x02\x0a\x00"), std::string("\x1bLua\x51\x00")}) {
            ScriptHarness h(jit);
            const auto r = h.runEffect(text);
            ASSERT_TRUE(r.failed);
            EXPECT_NE(r.error.find("attempt to load a binary chunk"), std::string::npos) << r.error;
            // The refusal must not spoil the engine for ordinary text.
            EXPECT_FALSE(h.runEffect("obj.ox = 1").failed);
        }
    }
}

TEST(ScriptRun, ErrorsLogTheLinesAroundThemOnBothEngines)
{
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        const struct {
            const char* name;
            std::string text;
            std::string logged;
            std::string thrown;
        } cases[] = {
            {"line 10", linesOf(9, "local a = 1") + "error('boom')\nlocal b = 2\nlocal c = 3\n",
             "boom\r\n> local a = 1\r\n> error('boom')\r\n> local b = 2", ":10: boom"},
            {"line 1", "error('x')\nlocal b\nlocal c\nlocal d", "x\r\n> error('x')\r\n> local b\r\n> local c", ":1: x"},
            {"CR LF", "local a\r\nlocal b\r\nerror('y')\r\nlocal d\r\n", "y\r\n> local b\r\n> error('y')\r\n> local d",
             ":3: y"},
            {"no chunk name", "error('plain', 0)", "plain", "plain"},
            {"does not compile", "local = 1", "'<name>' expected near '='\r\n> local = 1", ":1: '<name>' expected"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ScriptHarness h(jit);
            const auto r = h.runEffect(c.text);
            ASSERT_TRUE(r.failed);
            EXPECT_NE(r.error.find(c.thrown), std::string::npos) << r.error;
            const auto lines = h.scriptLines();
            // One failure writes one log entry, with the source lines inside it rather than as
            // entries of their own.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
            // The state is usable after.
            EXPECT_FALSE(h.runEffect("obj.ox = 1").failed);
            // A failed run has to give its nesting level back too, or repeated errors would use up
            // the engine's depth.
            EXPECT_EQ(h.engine->getDepth(), 0);
        }
    }
}

TEST(ScriptRun, ErrorsOfAScriptFileNameTheFile)
{
    // The tail that is left of the overlong file name in the last case. Sixteen of these
    // characters take 48 bytes in UTF-8, and the cut has to fall between whole characters.
    std::string long16;
    for (int i = 0; i < 16; ++i) {
        long16 += "効";
    }
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        // An object name that differs from the file's follows it after an @, so Glow in
        // script.anm2 gives [script.anm2 @Glow]. The closing bracket in a]b has no partner and is
        // written as ")", while the pair in [old] stays. A backslash also separates folders, as
        // the C: path shows.
        const struct {
            const wchar_t* path;
            const wchar_t* name;
            std::string thrown;
        } cases[] = {
            {L"/s/Blur.anm2", L"Blur", "[Blur.anm2]:2: boom"},
            {L"/s/sub/@fx.anm2", L"Glow@fx", "[@fx.anm2 @Glow]:2: boom"},
            {L"/app/script.anm2", L"Glow", "[script.anm2 @Glow]:2: boom"},
            {L"/s/[old] Blur.anm2", L"[old] Blur", "[[old] Blur.anm2]:2: boom"},
            {L"/s/a]b.anm2", L"a]b", "[a)b.anm2]:2: boom"},
            {L"C:\\s\\x.anm", L"x", "[x.anm]:2: boom"},
            {L"/s/効効効効効効効効効効効効効効効効効効効効効効効効効効効効効効.anm2", L"効効効効効効効効効効効効効効効効効効効効効効効効効効効効効効",
             "[..." + long16 + ".anm2]:2: boom"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.path));
            ScriptHarness h(jit);
            HarnessScript script(c.name);
            script.getScriptResource()->path = c.path;
            script.getScriptResource()->text = "local a = 1\nerror('boom')\nlocal b = 2\n";
            // The text passed is the resource's own text, which is what lets the error name the
            // file.
            const auto r = h.runEffect(script, script.getScriptResource()->text);
            ASSERT_TRUE(r.failed);
            EXPECT_EQ(r.error, c.thrown);
            // The lines around the error are still found after the name.
            EXPECT_EQ(h.scriptLines(),
                      std::vector<std::string>{"boom\r\n> local a = 1\r\n> error('boom')\r\n> local b = 2"});
        }

        // One text in two files keeps each file's name; text that is not the file's names itself.
        ScriptHarness h(jit);
        HarnessScript first(L"One");
        HarnessScript second(L"Two");
        // Both scripts carry identical text and differ only in path and name.
        for (HarnessScript* script : {&first, &second}) {
            script->getScriptResource()->path = std::wstring(L"/s/") + script->getScriptResource()->name + L".anm2";
            script->getScriptResource()->text = "error('same')";
        }
        // The second round meets texts that this engine has already run. If a compiled text were
        // found again by its content alone, Two would report One's file name.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(h.runEffect(first, "error('same')").error, "[One.anm2]:1: same");
            EXPECT_EQ(h.runEffect(second, "error('same')").error, "[Two.anm2]:1: same");
        }
        // This text differs from the one in the resource, so the file name would point at a line
        // that is not there.
        EXPECT_EQ(h.runEffect(first, "error('edit')").error, "[string \"error('edit')\"]:1: edit");

        Effect::ScriptMovement movement(L"Ease");
        movement.path = L"/s/Ease.tra2";
        movement.scriptText = "\nerror('m')";
        std::vector<Effect::EffectItem*> items;
        Effect::EffectItemNumber item(items, L"X", 0.0, -1.0, 1.0, 0.1);
        try {
            h.engine->createMovementInstance(movement, item, h.context.sectionTime, h.context)
                ->executeMovement(movement.scriptText);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "[Ease.tra2]:2: m");
        }
    }
}

// A run cut at its instruction budget names the file and the line it was stopped at, as
// other script errors do, and the lines around it are logged; in a function, its own line.
TEST(ScriptRun, ABudgetCutNamesTheFileAndLine)
{
    Script::runLimits().instructionMillions = 1;
    // The limits are shared by all runs in the process. A destructor puts the defaults back even
    // when an ASSERT leaves the test early, so that later tests do not run with this small budget.
    struct Restore {
        ~Restore() { Script::runLimits() = {}; }
    } restore;
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        const struct {
            std::string text;
            std::string thrown;
            std::string logged;
        } cases[] = {
            {"local a = 1\nwhile true do end\nlocal b = 2\n",
             "[Loop.anm2]:2: script instruction limit exceeded",
             "script instruction limit exceeded\r\n> local a = 1\r\n> while true do end\r\n> local b = 2"},
            {"local function spin()\n  while true do end\nend\nspin()\n",
             "[Loop.anm2]:2: script instruction limit exceeded",
             "script instruction limit exceeded\r\n> local function spin()\r\n>   while true do end\r\n> end"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            // Each case gets its own harness, so its log holds this one error and can be compared
            // as a whole.
            ScriptHarness h(jit);
            HarnessScript script(L"Loop");
            script.getScriptResource()->path = L"/s/Loop.anm2";
            script.getScriptResource()->text = c.text;
            const auto r = h.runEffect(script, c.text);
            ASSERT_TRUE(r.failed);
            EXPECT_EQ(r.error, c.thrown);
            EXPECT_EQ(h.scriptLines(), std::vector<std::string>{c.logged});
        }
        // A text of no file names itself.
        ScriptHarness h(jit);
        EXPECT_EQ(h.runEffect("while true do end").error,
                  "[string \"while true do end\"]:1: script instruction limit exceeded");
    }
}

TEST(ScriptRun, MovementRunsReturnTheirFirstResultAndAreNoEffectRuns)
{
    ScriptHarness h;
    // Further results are dropped, a numeric string is converted, and a script that returns
    // nothing counts as 0.
    EXPECT_EQ(h.runMovement("return 2.5, 7").value, 2.5);
    EXPECT_EQ(h.runMovement("return '3'").value, 3.0);
    EXPECT_EQ(h.runMovement("local a = 1").value, 0.0);
    const auto failed = h.runMovement("error('m')");
    EXPECT_TRUE(failed.failed);
    Effect::ScriptMovement movement(L"movement");
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"X", 0.0, -1.0, 1.0, 0.1);
    auto instance = h.engine->createMovementInstance(movement, item, h.context.sectionTime, h.context);
    try {
        // A movement instance has no effect behind it, so asking for one throws instead of
        // returning a null reference.
        instance->getEffect();
        ADD_FAILURE() << "an effect";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "not effect script.\n\n[Place]\nPlugin::ScriptPluginInstance::getEffect()");
    }
    // A movement's folder is its own; relative names join it, absolute ones stay.
    EXPECT_EQ(instance->resolvePath("b/a.png"), std::filesystem::path("/b/a.png"));
    EXPECT_EQ(instance->resolvePath("/x/a.png"), std::filesystem::path("/x/a.png"));
    // A drive letter counts as absolute here, although std::filesystem on a POSIX system would
    // treat this name as relative.
    EXPECT_EQ(instance->resolvePath("C:\\x.png"), std::filesystem::path("C:\\x.png"));
}

TEST(ScriptRun, PooledStatesNestFourDeepAndKeepTheirGlobals)
{
    ScriptHarness h;
    // Creates a global in a pooled state. The next run is given the same state and still sees it.
    ASSERT_FALSE(h.runEffect("kept = 41").failed);
    EXPECT_FALSE(h.runEffect("assert(kept == 41)").failed);
    {
        std::vector<std::unique_ptr<Plugin::ScriptPluginInstance>> nested;
        for (int i = 0; i < 4; ++i) {
            // Keeping the instances in the vector keeps their runs open, so each new one goes a
            // level deeper.
            nested.push_back(h.engine->createEffectInstance(*h.effect, h.context));
        }
        EXPECT_EQ(h.engine->getDepth(), 4);
        try {
            h.engine->createEffectInstance(*h.effect, h.context);
            ADD_FAILURE() << "a fifth state";
        } catch (const std::runtime_error& e) {
            // Compares only the first 34 characters, the message itself, and leaves out the text
            // that follows it.
            EXPECT_EQ(std::string(e.what()).substr(0, 34), "lua recursive call limit exceeded.");
        }
        // The innermost is current; each outer run still works.
        for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
            EXPECT_EQ(&Script::currentInstance(), it->get());
            (*it)->executeEffect("obj.oy = (obj.oy or 0) + 1");
            // Ends this run before the loop moves outward. Otherwise the inner instance would
            // still be the current one when the next outer run is checked.
            it->reset();
        }
    }
    EXPECT_EQ(h.engine->getDepth(), 0);
    // All four states went back to the pool; the one used by the first two runs is among them.
    EXPECT_EQ(h.engine->getPoolSize(), 4u);
    EXPECT_EQ(Script::currentRun().instance, nullptr);
    EXPECT_FALSE(h.lock.heldByThisThread());
}

namespace {

// Counts the nested runs that reached their end. A run that could not be created, or whose script
// failed, is not counted.
int finishedInner = 0;
// Each level calls nest under pcall, so the error at the limit is caught in the level that met it
// and the script goes on. Only that level sets the global limited, and the assert lets no other
// error pass unnoticed.
const char* const kNestingScript =
    "local ok, m = pcall(nest)\n"
    "if not ok then assert(m:find('lua recursive call limit exceeded.', 1, true)) limited = true end\n"
    "obj.oy = obj.oy + 1";

// Declared ahead because nest and publishNest refer to each other.
void publishNest(Plugin::ScriptPluginInstance& instance);

// A filter of the tests: runs the same script again, one level deeper.
int nest(Lua::lua_State*)
{
    auto& outer = Script::currentInstance();
    auto inner = outer.getEngine().createEffectInstance(*outer.effect, *outer.renderContext);
    // Every state has its own globals, so the function has to be published again before the inner
    // script can call it.
    publishNest(*inner);
    inner->executeEffect(kNestingScript);
    // Not reached when the creation or the script throws. The inner run ends when this function
    // returns, which brings the depth back by one.
    ++finishedInner;
    return 0;
}

void publishNest(Plugin::ScriptPluginInstance& instance)
{
    // The cast holds only for instances made by a Lua engine, as the ones in these tests are.
    auto& run = static_cast<Plugin::LuaInstance&>(instance);
    const Plugin::LuaModule& lua = run.getEngine();
    // Pushes the wrapped function without upvalues; the setfield call takes it off the stack
    // again, so the stack is left as it was. The error raised at the depth limit comes out of this
    // wrapper as one that pcall can catch.
    lua.lua_pushcclosure(run.getState(), &Script::published<nest>, 0);
    lua.lua_setfield(run.getState(), LUA_GLOBALSINDEX, "nest");
}

}  // namespace

TEST(ScriptRun, AFifthNestedRunFailsAndTheFourOuterRunsFinish)
{
    ScriptHarness h;
    // The counter outlives a test, so it is cleared in case this test runs more than once in a
    // process.
    finishedInner = 0;
    {
        // The block ends the outermost run before the depth, the pool and the lock are checked.
        auto outer = h.engine->createEffectInstance(*h.effect, h.context);
        publishNest(*outer);
        outer->executeEffect(kNestingScript);
    }
    // The outer run is level 1 and the nested ones are levels 2, 3 and 4. Level 4's own call to
    // nest fails, which leaves three finished inner runs.
    EXPECT_EQ(finishedInner, 3);
    EXPECT_EQ(h.engine->getDepth(), 0);
    EXPECT_EQ(h.engine->getPoolSize(), 4u);
    EXPECT_FALSE(h.lock.heldByThisThread());
    // Only the innermost state met the limit; the outermost state keeps running scripts.
    EXPECT_FALSE(h.runEffect("assert(limited == nil)").failed);
    const auto lines = h.scriptLines();
    EXPECT_TRUE(lines.empty());
}

TEST(ScriptRun, ScriptControlRunsInAFreshRestrictedState)
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    // The process number in the name keeps test processes that run at the same time from sharing
    // the file.
    const std::string binary = (tmp != nullptr ? std::string(tmp) : std::filesystem::temp_directory_path().string()) +
                               "/binary-chunk-" + std::to_string(getpid()) + ".luac";
    {
        std::ofstream file(binary, std::ios::binary);
        file << "#!/usr/bin/lua\n\x1bLJ";
    }
    // The order matters: "fresh" leaves a global behind and "fresh again" must not find it, which
    // shows that every run of the script control starts with a new state.
    const struct {
        const char* name;
        std::string text;
        bool jitOnly;
    } cases[] = {
        {"libraries", "assert(io == nil and os == nil and package == nil and debug == nil and jit == nil)\n"
                      "assert(string.len('ab') == 2 and table.concat({1, 2}) == '12' and math.floor(1.5) == 1)", false},
        {"fresh", "assert(kept == nil) kept = 1", false},
        {"fresh again", "assert(kept == nil)", false},
        {"loadstring", "local f, m = loadstring(string.dump(function() end))\n"
                       "assert(f == nil and m == 'binary chunks are not allowed')\n"
                       "assert(loadstring('return 6')() == 6)", false},
        // Text only: a reader function, a file or a precompiled chunk is refused.
        {"load", "local n = 0 local f, m = load(function() n = n + 1 if n == 1 then return 'return 7' end end)\n"
                 "assert(f == nil and m == 'only text can be loaded' and n == 0)\n"
                 "local h, e = load(string.dump(function() end))\n"
                 "assert(h == nil and e == 'binary chunks are not allowed' and load('return 8')() == 8)", false},
        {"no files", "assert(loadfile == nil and dofile == nil and '" + binary + "' ~= nil)", false},
    };
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        Effect::ScriptEdit edit;
        // The script control runs on the harness's engine, so the loop covers both kinds.
        edit.getScriptResource()->engine = h.engine;
        // A global of the pooled state never reaches the restricted one.
        ASSERT_FALSE(h.runEffect("kept = 5").failed);
        for (const auto& c : cases) {
            if (c.jitOnly && !jit) {
                continue;
            }
            SCOPED_TRACE(c.name);
            const auto r = h.runEffect(edit, c.text);
            EXPECT_FALSE(r.failed) << r.error;
        }
        // Its state is its own: the pool keeps the one state of the global's run.
        EXPECT_EQ(h.engine->getPoolSize(), 1u);
        EXPECT_FALSE(h.runEffect("assert(kept == 5)").failed);
    }
    std::remove(binary.c_str());
}

TEST(ScriptRun, ScriptControlFiltersThroughTheHookAndWarnsOnFailure)
{
    ScriptHarness h;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    // filterVideo reaches the script runner through this hook, so it is set before the first call.
    Effect::effectHooks().runEffectScript = &Plugin::runEffectScript;
    Effect::ScriptEdit edit;
    edit.getScriptResource()->engine = h.engine;
    edit.script.text = L"obj.ox = 40 obj.alpha = 0.5";
    // The result is null because no image was passed in; the script's effect shows in the view
    // instead.
    EXPECT_EQ(edit.filterVideo(h.context, nullptr), nullptr);
    EXPECT_EQ(h.context.view.position[0], 40.0f);
    edit.script.text = L"error(\"x\")";
    // Filters twice with the same broken script: the failure is neither thrown to the caller nor
    // reported just once, but gives one warning for each call.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(edit.filterVideo(h.context, nullptr), nullptr);
    }
    EXPECT_EQ(h.log.count("WARN|Effect::ScriptEdit::filterVideo|script exception: [string \"error(\"x\")\"]:1: x"), 2);
}

TEST(ScriptRun, RunsOfTwoThreadsNeverInterleave)
{
    ScriptHarness h;
    std::atomic<int> failures{0};
    std::atomic<int> notOwner{0};
    const auto body = [&] {
        // Each thread writes its placement back into a copy of its own, so the two share the
        // engine and the effect but not the context.
        Render::RenderVideoTargetObject context = h.context;
        for (int i = 0; i < 50; ++i) {
            try {
                auto instance = h.engine->createEffectInstance(*h.effect, context);
                // The lock is held from the creation of the instance until its destruction, and
                // one run outside any other holds exactly one level.
                if (!h.lock.heldByThisThread() || h.lock.levels() != 1) {
                    ++notOwner;
                }
                // The variable inside is a global that stays in the pooled state. A second run
                // entering that state during the loop would find it set and fail its assert.
                instance->executeEffect("assert(inside == nil) inside = true for i = 1, 20000 do end inside = nil");
            } catch (const std::exception&) {
                ++failures;
            }
        }
    };
    std::thread render(body);
    body();
    render.join();
    // The threads only count, and the totals are judged after the join, when neither can change
    // them.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(notOwner.load(), 0);
    EXPECT_FALSE(h.lock.heldByThisThread());
}

TEST(ScriptLock, ReleasesEveryLevelAndTakesThemBack)
{
    Plugin::ScriptLock lock;
    lock.lock();
    lock.lock();
    EXPECT_EQ(lock.levels(), 2);
    // Gives up both levels at once and returns their number, which reacquire() needs later. If one
    // level stayed held, the other thread would block in lock() and the join would never return.
    const int held = lock.releaseAll();
    EXPECT_EQ(held, 2);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        lock.lock();
        entered = true;
        // The new owner starts at one level; the first thread's two levels are not carried over.
        EXPECT_EQ(lock.levels(), 1);
        lock.unlock();
    });
    other.join();
    EXPECT_TRUE(entered.load());
    lock.reacquire(held);
    EXPECT_EQ(lock.levels(), 2);
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(lock.heldByThisThread());
    // An unlock without a matching lock is reported as a logic_error instead of taking the count
    // below zero.
    EXPECT_THROW(lock.unlock(), std::logic_error);
}

TEST(ScriptRun, NumberItemsAreFoundByTrackNumberOrLocalName)
{
    ScriptHarness h;
    auto& items = h.effect->scriptItems;
    std::vector<Effect::EffectItem*>& owner = h.effect->items;
    items["track0"] = std::make_unique<Effect::EffectItemNumber>(owner, L"X", 1.0, -10.0, 10.0, 0.01);
    items["@local speed"] = std::make_unique<Effect::EffectItemNumber>(owner, L"speed", 2.0, -10.0, 10.0, 0.01);
    items["@local name"] = std::make_unique<Effect::EffectItemString>(owner, L"name", L"n");
    auto instance = h.engine->createEffectInstance(*h.effect, h.context);
    // A number is matched to the track of that number and another name to the local of that name.
    // The string item called name gives null because it holds no number, and the full key track0
    // is not accepted.
    EXPECT_EQ(instance->findNumberItem("0"), items["track0"].get());
    EXPECT_EQ(instance->findNumberItem("speed"), items["@local speed"].get());
    EXPECT_EQ(instance->findNumberItem("name"), nullptr);
    EXPECT_EQ(instance->findNumberItem("1"), nullptr);
    EXPECT_EQ(instance->findNumberItem("track0"), nullptr);
}

TEST(ScriptRun, MetamethodsOnObjOrPackageThatRaiseFailTheRunNotTheProgram)
{
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        // The stores and reads traps use empty tables because Lua calls __newindex and __index
        // only for absent keys. The package trap clears package.path for the same reason: the next
        // store to it then goes through the metamethod.
        const struct {
            const char* name;
            const char* trap;
            const char* error;
        } cases[] = {
            {"stores", "obj = setmetatable({}, {__newindex = function() error('no store') end})", "no store"},
            {"reads", "obj = setmetatable({}, {__index = function() error('no read') end})", "no read"},
            {"package", "setmetatable(package, {__newindex = function() error('no path') end}) package.path = nil",
             "no path"},
            {"obj replaced", "obj = 5", "obj table not defined"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ScriptHarness h(jit);
            // The trap is set by one run and springs in the field operations of a later one.
            const auto set = h.runEffect(c.trap);
            // A trap may already spring in the run that sets it, when the engine touches obj or
            // package after the script. In that case the first failure is the one to judge, and no
            // second run is made.
            const auto sprung = set.failed ? set : h.runEffect("obj.ox = 1");
            ASSERT_TRUE(sprung.failed);
            EXPECT_NE(sprung.error.find(c.error), std::string::npos) << "[" << sprung.error << "]";
            // The run has to unwind fully after the raise, giving back both its nesting level and
            // the lock.
            EXPECT_EQ(h.engine->getDepth(), 0);
            EXPECT_FALSE(h.lock.heldByThisThread());
        }
    }
}

TEST(ScriptRun, EveryRunFindsThePackagePathsItsFolderGives)
{
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        // A movement script returns a number, so the two paths are compared through the sum of
        // their lengths.
        const auto first = h.runMovement("return #package.path + #package.cpath");
        ASSERT_FALSE(first.failed) << first.error;
        // A run that moves the paths (or drops one) leaves the next run the same paths as the first.
        for (const char* change : {"package.path = 'elsewhere/?.lua'", "package.cpath = package.path",
                                   "package.path = nil", "package.cpath = 1"}) {
            SCOPED_TRACE(change);
            ASSERT_FALSE(h.runEffect(change).failed);
            const auto after = h.runMovement("return #package.path + #package.cpath");
            ASSERT_FALSE(after.failed) << after.error;
            EXPECT_EQ(after.value, first.value);
            // The sum alone does not show that the two paths are still distinct, which matters
            // most after the change that copies one over the other.
            const auto kept = h.runMovement("return package.path ~= package.cpath and 1 or 0");
            EXPECT_EQ(kept.value, 1.0);
        }
    }
}

TEST(ScriptRun, ATextRunAgainRunsAsWrittenWhateverTheLastRunDid)
{
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        // The run counts in a global, then leaves its own environment for an empty one.
        const std::string counting = "count = (count or 0) + 1 setfenv(1, {})";
        for (int i = 0; i < 3; ++i) {
            const auto r = h.runEffect(counting);
            ASSERT_FALSE(r.failed) << r.error;
        }
        const auto count = h.runMovement("return count");
        ASSERT_FALSE(count.failed) << count.error;
        EXPECT_EQ(count.value, 3.0);
        // More texts than a state keeps compiled, twice over: each run gives its own value.
        for (int round = 0; round < 2; ++round) {
            // Each text has a value of its own, so a mix-up between kept texts would show as a
            // wrong number. All the values are exact in binary, which allows a plain comparison.
            for (int i = 0; i < 150; ++i) {
                const auto r = h.runMovement("return " + std::to_string(i) + " + 0.5");
                ASSERT_FALSE(r.failed) << r.error;
                ASSERT_EQ(r.value, i + 0.5) << round;
            }
        }
        // A text that failed to load fails again, and the one after it runs.
        EXPECT_TRUE(h.runMovement("return +").failed);
        EXPECT_TRUE(h.runMovement("return +").failed);
        EXPECT_EQ(h.runMovement("return 7").value, 7.0);
    }
}
