#include <gtest/gtest.h>

#include <dlfcn.h>
#include <luajit.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "ScriptHarness.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemString.h"
#include "effect/filter/ScriptEdit.h"
#include "script/LuaFunctions.h"
#include "script/ScriptBudget.h"
#include "script/ScriptPluginInstance.h"
#include "script/ScriptPrint.h"

namespace {

// Small bounds for one case, the defaults again after it.
struct Limits {
    Limits(std::int32_t instructionMillions, std::int32_t memoryMegabytes, std::int32_t timeMilliseconds = 10000)
    {
        Script::runLimits() = {instructionMillions, memoryMegabytes, timeMilliseconds};
    }
    ~Limits() { Script::runLimits() = {}; }
};

bool mentions(const ScriptHarness::Result& result, const char* text)
{
    return result.failed && result.error.find(text) != std::string::npos;
}

// Calls into the program that the count hook never sees: a few Lua instructions each.
int slowCalls = 0;
int slowCall(Lua::lua_State*)
{
    ++slowCalls;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
}

// The program closes during the third call.
int closingCalls = 0;
int closingCall(Lua::lua_State*)
{
    if (++closingCalls == 3) {
        Script::cancelRuns();
    }
    return 0;
}

// Publishes both in the state that the harness's effect runs take first.
void publishTestCalls(ScriptHarness& h)
{
    Lua::lua_State* state = h.engine->createLuaState();
    h.engine->lua_pushcclosure(state, &Script::published<slowCall>, 0);
    h.engine->lua_setfield(state, LUA_GLOBALSINDEX, "slow");
    h.engine->lua_pushcclosure(state, &Script::published<closingCall>, 0);
    h.engine->lua_setfield(state, LUA_GLOBALSINDEX, "closing");
    h.engine->releaseLuaState();
}

// The file the engine's run time was loaded from.
std::string runTimeFile(const Plugin::LuaModule& lua)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(lua.lua_pcall), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

// More turns than the instruction budget of the cases below allows, few enough that compiled
// code ends them at once: a loop that runs past the bound finishes instead of hanging the test.
constexpr const char* kLongLoop = " local n = 0 for i = 1, 5e7 do n = n + 1 end";

// The run time's own functions, in a state of its own.
class OwnState {
public:
    explicit OwnState(ScriptHarness& h) : lua(*h.engine), state(lua.luaL_newstate()) { lua.luaL_openlibs(state); }
    ~OwnState() { lua.lua_close(state); }
    OwnState(const OwnState&) = delete;
    OwnState& operator=(const OwnState&) = delete;

    // What the chunk returns there, as text.
    std::string returned(const std::string& chunk)
    {
        lua.lua_settop(state, 0);
        if (lua.luaL_loadstring(state, chunk.c_str()) != 0 || lua.lua_pcall(state, 0, 1, 0) != 0) {
            ADD_FAILURE() << chunk << ": " << lua.toString(state, -1);
            return {};
        }
        const char* text = lua.toString(state, -1);
        return text != nullptr ? text : "";
    }

private:
    const Plugin::LuaModule& lua;
    Lua::lua_State* state;
};

// Each case's results, every one shown as text, are those the run time's own functions give.
template <std::size_t N>
void expectAsTheRunTimesOwn(ScriptHarness& h, const char* const (&cases)[N])
{
    const std::string show = "local function show(...) local t = {} for i = 1, select('#', ...) do "
                             "t[#t + 1] = tostring((select(i, ...))) end return table.concat(t, '|') end ";
    ASSERT_FALSE(h.runEffect("").failed);
    OwnState own(h);
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const std::string expected = own.returned(show + "return show(" + c + ")");
        const auto r = h.runEffect(show + "local got = show(" + c + ") assert(got == [==[" + expected + "]==], got)");
        EXPECT_FALSE(r.failed) << r.error;
    }
}

}  // namespace

TEST(ScriptBounds, LoopsEndAtTheInstructionBudgetAndTheStateGoesOn)
{
    const Limits limits(2, 512);
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        const auto r = h.runEffect("n = 0 while true do n = n + 1 end");
        EXPECT_TRUE(mentions(r, Script::kInstructionLimitText)) << r.error;
        // The loop ran until the budget, not beyond it: a few instructions a turn.
        const auto counted = h.runEffect("assert(n > 100000 and n < 2000000, n)");
        EXPECT_FALSE(counted.failed) << counted.error;
        // A script that catches the error cannot keep the run.
        EXPECT_TRUE(mentions(h.runEffect("while true do pcall(function() while true do end end) end"),
                             Script::kInstructionLimitText));
        EXPECT_TRUE(mentions(h.runMovement("local function f() return f() end return f()"),
                             Script::kInstructionLimitText));
        EXPECT_THROW(h.engine->executeScript("return (function() while true do end end)()"), std::runtime_error);
        EXPECT_EQ(h.engine->executeScript("return 1 + 2"), 3.0);
        EXPECT_FALSE(h.runEffect("for i = 1, 1000 do end").failed);
    }
}

TEST(ScriptBounds, EachRunOfAPooledStateHasTheWholeBudget)
{
    const Limits limits(2, 512);
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        // Three fifths of the budget, run after run: nothing carries over from the run before.
        for (int i = 0; i < 4; ++i) {
            const auto r = h.runEffect("for i = 1, 1200000 do end");
            ASSERT_FALSE(r.failed) << i << ": " << r.error;
        }
        EXPECT_TRUE(mentions(h.runEffect("for i = 1, 2500000 do end"), Script::kInstructionLimitText));
        EXPECT_FALSE(h.runEffect("for i = 1, 1200000 do end").failed);
    }
}

TEST(ScriptBounds, MemoryEndsAtTheCeilingAndIsGivenBack)
{
    const Limits limits(1000, 16);
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        const auto r = h.runEffect("t = {} for i = 1, 1e7 do t[i] = ('x'):rep(100) .. i end");
        EXPECT_TRUE(mentions(r, Script::kMemoryLimitText)) << r.error;
        EXPECT_TRUE(mentions(h.runEffect("t = nil local s = ('x'):rep(2 ^ 30)"), Script::kMemoryLimitText));
        // Caught by the script, the refusal still ends the run at the next look.
        EXPECT_TRUE(mentions(h.runEffect("pcall(function() local u = {} for i = 1, 1e7 do u[i] = {} end end) for i = 1, 1e6 do end"),
                             Script::kMemoryLimitText));
        // The garbage went; a run of ordinary size works in the same state.
        const auto after = h.runEffect("t = nil local u = {} for i = 1, 1000 do u[i] = ('y'):rep(1000) end");
        EXPECT_FALSE(after.failed) << after.error;
        EXPECT_LT(h.engine->getMeter(h.engine->createLuaState()).getUsed(), 16 << 20);
        h.engine->releaseLuaState();
    }
}

// A project may hold an item whose text is larger than a run's memory bound: the run fails
// for memory while its arguments are made, the program and the state go on.
TEST(ScriptBounds, AnArgumentBeyondTheBoundFailsTheRunNotTheProgram)
{
    const Limits limits(1000, 1);
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        std::vector<Effect::EffectItem*> owner;
        ScriptHarness h(jit);
        auto item = std::make_unique<Effect::EffectItemString>(owner, L"w", std::wstring(std::size_t(2) << 20, L'a'));
        Effect::EffectItemString& word = *item;
        h.effect->scriptItems["@local word"] = std::move(item);
        const auto r = h.runEffect("result = #word");
        EXPECT_TRUE(mentions(r, Script::kMemoryLimitText)) << r.error;
        word.value = L"short";
        const auto after = h.runEffect("if word ~= 'short' then error('given ' .. #word) end");
        EXPECT_FALSE(after.failed) << after.error;
    }
}

TEST(ScriptBounds, PrintOutputIsCappedPerRun)
{
    ScriptHarness h;
    const auto r = h.runEffect("for i = 1, 100000 do print(('y'):rep(100)) end");
    EXPECT_FALSE(r.failed) << r.error;
    const auto lines = h.scriptLines();
    std::size_t bytes = 0;
    for (const auto& line : lines) {
        bytes += line.size();
    }
    EXPECT_LT(lines.size(), 100000u);
    EXPECT_LE(bytes, Script::Print::kRunPrintLimit + 200);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("print output of this run cut"), std::string::npos) << lines.back();
    // The next run has its own allowance.
    EXPECT_FALSE(h.runEffect("print('again')").failed);
    EXPECT_EQ(h.scriptLines().back(), "again");
}

TEST(ScriptBounds, TheRestrictedStateLoadsTextOnly)
{
    ScriptHarness h;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    Effect::effectHooks().defaultScriptEngine = [&h]() -> std::shared_ptr<Plugin::ScriptPlugin> { return h.engine; };
    Effect::ScriptEdit edit;
    const auto r = h.runEffect(edit, "assert(dofile == nil and loadfile == nil)\n"
                                     "assert(load(function() return 'x = 1' end) == nil)\n"
                                     "assert(load('return 5')() == 5 and loadstring('return 6')() == 6)\n"
                                     "assert(load(string.dump(function() end)) == nil)\n"
                                     "local f, e = load('return +', 'chunk') assert(f == nil and e:find('chunk'))");
    EXPECT_FALSE(r.failed) << r.error;
    const Limits limits(2, 512);
    EXPECT_TRUE(mentions(h.runEffect(edit, "while true do end"), Script::kInstructionLimitText));
}

TEST(ScriptBounds, PatternsMatchAsTheRunTimesOwnAndStopAtTheBudget)
{
    const char* const cases[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello', '()ll()')",
        "string.match(' trim me  ', '^%s*(.-)%s*$')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello', '', '-')",
        "string.gsub('abc', 'b*', 'X')",
        "string.gsub('$x$ $y$', '%$(%w+)%$', {x = '1'})",
        "string.gsub('abc', '.', function(c) return c:upper() end)",
        "string.gsub('abc def', '%w+', '%%', 1)",
        "string.gsub('a.b.c', '%.', '/')",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ';') end)()",
        "(function() local t = {} for w in ('abc'):gmatch('') do t[#t + 1] = '[' .. w .. ']' end "
        "return table.concat(t) end)()",
        "string.find('f(a(b)c)d', '%b()')",
        "string.find('THE word', '%f[%a]%a+')",
        "string.find('a.b', '.', 1, true)",
        "string.find('abc', 'b', -1)",
        "string.find('abc', '', 10)",
        "string.match('abcabc', '(a)(b)(c)%1')",
        "string.match('[]', '[]]')",
        "string.match('a-z', '[a%-z]+')",
        "string.find('a\\0b', '%z')",
        "string.find(12345, 3)",
        "pcall(string.find, 'a', '%')",
        "pcall(string.find, 'a', '[a')",
        "pcall(string.gsub, 'a', '(', 'x')",
        "pcall(string.match, 'a', '%1')",
        "pcall(string.gsub, 'abc', '(b)', '%2')",
    };
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        expectAsTheRunTimesOwn(h, cases);

        const Limits limits(5, 64);
        for (const char* endless : {"string.find(('a'):rep(30000), '.-.-.-.-.-b')",
                                    "string.gsub(('a'):rep(3000), '(.-)(.-)(.-)x', '')",
                                    "pcall(string.match, ('a'):rep(30000), '.-.-.-.-.-b') while true do end",
                                    "local s = ('x'):rep(2 ^ 20) s:gsub('x', ('y'):rep(100))"}) {
            SCOPED_TRACE(endless);
            const auto r = h.runEffect(endless);
            EXPECT_TRUE(mentions(r, Script::kInstructionLimitText) || mentions(r, Script::kMemoryLimitText)) << r.error;
        }
    }
}

TEST(ScriptBounds, CallsIntoTheProgramEndARunPastItsTimeOrAfterTheClose)
{
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        publishTestCalls(h);
        {
            const Limits limits(1000, 512, 100);
            slowCalls = 0;
            const auto r = h.runEffect("for i = 1, 400 do slow() end");
            EXPECT_TRUE(mentions(r, Script::kTimeLimitText)) << r.error;
            EXPECT_LT(slowCalls, 400);
        }
        {
            // Lua alone, with more instructions than the time allows.
            const Limits limits(5000, 512, 100);
            EXPECT_TRUE(mentions(h.runEffect("while true do end"), Script::kTimeLimitText));
        }
        // The call during which the program closes is the run's last.
        closingCalls = 0;
        const auto closed = h.runEffect("for i = 1, 100 do closing() end");
        EXPECT_TRUE(mentions(closed, Script::kCancelledText)) << closed.error;
        EXPECT_EQ(closingCalls, 3);
        Script::resumeRuns();
        const auto after = h.runEffect("for i = 1, 3 do slow() end");
        EXPECT_FALSE(after.failed) << after.error;
    }
}

// Each run of "スクリプト制御" has a state of its own; a project text that makes
// its own layer run again nested them until the stack ran out.
TEST(ScriptBounds, RunsOfProjectTextNestFourDeepAsOtherRunsDo)
{
    ScriptHarness h;
    const ScriptHarness::DefaultEngine engine(h);
    Effect::ScriptEdit edit;
    std::vector<std::unique_ptr<Plugin::ScriptPluginInstance>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(h.engine->createEffectInstance(edit, h.context));
    }
    EXPECT_THROW(h.engine->createEffectInstance(edit, h.context), std::runtime_error);
    EXPECT_THROW(h.engine->createEffectInstance(*h.effect, h.context), std::runtime_error);
    held.pop_back();
    held.push_back(h.engine->createEffectInstance(*h.effect, h.context));
    EXPECT_THROW(h.engine->createEffectInstance(edit, h.context), std::runtime_error);
    held.clear();
    for (int i = 0; i < 4; ++i) {
        held.push_back(h.engine->createEffectInstance(*h.effect, h.context));
    }
    EXPECT_EQ(h.engine->getDepth(), 4);
    held.clear();
    EXPECT_FALSE(h.runEffect(edit, "x = 1").failed);
}

TEST(ScriptBounds, MessageHandlersAndFinalisersRunInsideTheBudget)
{
    const Limits limits(2, 512);
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        const ScriptHarness::DefaultEngine engine(h);
        Effect::ScriptEdit edit;
        for (const bool restricted : {false, true}) {
            SCOPED_TRACE(restricted ? "restricted" : "pooled");
            const auto run = [&](const std::string& text) {
                return restricted ? h.runEffect(edit, text) : h.runEffect(text);
            };
            // The count hook's error would reach the handler with the hook off: it is not run.
            const std::size_t before = h.scriptLines().size();
            const auto r = run("xpcall(function() while true do end end, "
                               "function(m) print('handler ran') for i = 1, 1e8 do end return m end)");
            EXPECT_TRUE(mentions(r, Script::kInstructionLimitText)) << r.error;
            const auto lines = h.scriptLines();
            EXPECT_EQ(std::count(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), "handler ran"), 0);
            // Any other error is handled, by a handler that is itself counted.
            const auto handled = run("local ok, m = xpcall(function() error('plain', 0) end, "
                                     "function(m) return 'handled ' .. m end) "
                                     "assert(not ok and m == 'handled plain', m)");
            EXPECT_FALSE(handled.failed) << handled.error;
            EXPECT_TRUE(mentions(run("xpcall(function() error('x') end, function(m) while true do end end)"),
                                 Script::kInstructionLimitText));
            if (jit) {
                const auto passed = run("local ok, a = xpcall(function(a, b) return a + b end, print, 2, 3) "
                                        "assert(ok and a == 5) "
                                        "local co = coroutine.wrap(function() "
                                        "xpcall(function() coroutine.yield(1) end, print) return 2 end) "
                                        "assert(co() == 1 and co() == 2)");
                EXPECT_FALSE(passed.failed) << passed.error;
            }
        }
        // A finaliser runs with the hook off, also when the state closes: project text makes none.
        const auto proxy = h.runEffect(edit, "local p = newproxy(true) "
                                             "getmetatable(p).__gc = function() for i = 1, 1e8 do end end");
        EXPECT_TRUE(proxy.failed && proxy.error.find("newproxy") != std::string::npos) << proxy.error;
        // Nor do tables: neither run time gives them finalisers.
        EXPECT_FALSE(h.runEffect(edit, "setmetatable({}, {__gc = function() print('finalised') end}) "
                                       "collectgarbage() collectgarbage()")
                         .failed);
        const auto lines = h.scriptLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "finalised"), 0);
    }
}

namespace {

// Ends the program's runs from another thread, as the window close does, after a while.
class CloseLater {
public:
    explicit CloseLater(std::chrono::milliseconds after)
        : thread([after] {
              std::this_thread::sleep_for(after);
              Script::cancelRuns();
          })
    {
    }
    ~CloseLater()
    {
        thread.join();
        Script::resumeRuns();
    }

private:
    std::thread thread;
};

}  // namespace

// One call into the program that takes seconds or hours: each ends at the run's deadline and
// at a close, whatever it is doing, and the run does not go on to its end.
TEST(ScriptBounds, LongCallsEndAtTheDeadlineAndAtTheClose)
{
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        // A plain search compared the whole needle at every place: an hour.
        {"plain find", "for i = 1, 1000 do s:find(p, 1, true) end"},
        {"find without specials", "for i = 1, 1000 do s:find(p) end"},
        {"find in a coroutine", "coroutine.wrap(function() for i = 1, 1000 do s:find(p, 1, true) end end)()"},
        // Each insert moves every element: a thousand of them are seconds without a hook.
        {"insert at the front", "for i = 1, 1000 do table.insert(t, 1, i) end"},
        {"remove from the front", "for i = 1, 1000 do table.remove(t, 1) end"},
        // Millions of numbers, sorted in one call.
        {"sort", "table.sort(u)"},
    };
    static constexpr int kDeadline = 300;
    constexpr auto kSlack = std::chrono::seconds(3);
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        const ScriptHarness::DefaultEngine engine(h);
        Effect::ScriptEdit edit;
        const auto prepare = [&] {
            const Limits limits(100000, 2048, 60000);
            const auto made = h.runEffect("s = ('a'):rep(2 ^ 24) p = ('a'):rep(2 ^ 23) .. 'b' "
                                          "t = {} for i = 1, 2 ^ 22 do t[i] = i end "
                                          "u = {} for i = 1, 2 ^ 22 do u[i] = (i * 7919) % 1000003 end");
            ASSERT_FALSE(made.failed) << made.error;
        };
        ASSERT_NO_FATAL_FAILURE(prepare());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            for (const bool close : {false, true}) {
                SCOPED_TRACE(close ? "closed" : "deadline");
                // A close comes long before the deadline: only the close can end the run in time.
                const Limits limits(100000, 2048, close ? 3600000 : kDeadline);
                std::optional<CloseLater> closing;
                if (close) {
                    closing.emplace(std::chrono::milliseconds(kDeadline));
                }
                const auto start = std::chrono::steady_clock::now();
                const auto r = h.runEffect(std::string("done = false ") + c.script + " done = true");
                const auto took = std::chrono::steady_clock::now() - start;
                closing.reset();
                EXPECT_TRUE(mentions(r, close ? Script::kCancelledText : Script::kTimeLimitText)) << r.error;
                EXPECT_LT(took, std::chrono::milliseconds(kDeadline) + kSlack);
                const auto finished = h.runEffect("assert(not done, 'the long call ran to its end')");
                EXPECT_FALSE(finished.failed) << finished.error;
            }
        }
        // The same searches in the restricted state of a project's text.
        const Limits limits(100000, 2048, kDeadline);
        const auto start = std::chrono::steady_clock::now();
        const auto r = h.runEffect(edit, "local s = ('a'):rep(2 ^ 24) local p = ('a'):rep(2 ^ 23) .. 'b' "
                                         "for i = 1, 1000 do s:find(p, 1, true) end");
        EXPECT_TRUE(mentions(r, Script::kTimeLimitText)) << r.error;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kDeadline) + kSlack);
    }
}

// The replaced functions give what the run time's own give, errors included.
TEST(ScriptBounds, TableFunctionsSortAndMoveAsTheRunTimesOwn)
{
    const char* const cases[] = {
        "(function() local t = {5, 2, 8, 1, 9, 3, 3, 7} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {'pear', 'apple', 'fig', 'Fig'} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {} for i = 1, 200 do t[i] = (i * 37) % 101 end "
        "table.sort(t, function(a, b) return a > b end) return table.concat(t, ',') end)()",
        // Equal keys of a comparator: the order the run time's quicksort leaves them in.
        "(function() local t = {} for i = 1, 60 do t[i] = {k = i % 4, i = i} end "
        "table.sort(t, function(a, b) return a.k < b.k end) "
        "local o = {} for i = 1, #t do o[i] = t[i].i end return table.concat(o, ',') end)()",
        "(function() local t = {3, 1, 2} table.sort(t, nil) return table.concat(t, ',') end)()",
        "(function() local t = {} table.sort(t) return #t end)()",
        "pcall(table.sort, {3, 'x', 1})",
        "pcall(table.sort, nil)",
        "pcall(table.sort, {1, 2}, 5)",
        "pcall(function() local t = {} for i = 1, 100 do t[i] = i % 7 end "
        "table.sort(t, function(a, b) return true end) end)",
        "pcall(table.sort, {3, 2, 1}, function(a, b) error('mine') end)",
        "(function() local t = {1, 2, 3} table.insert(t, 1, 0) table.insert(t, 9) "
        "table.insert(t, 3, 'x') return table.concat(t, ',') end)()",
        "(function() local t = {1, 2, 3, 4} local a = table.remove(t, 1) local b = table.remove(t) "
        "local c = table.remove(t, 9) return a, b, c, table.concat(t, ',') end)()",
        "pcall(table.insert, {}, 1, 2, 3)",
        "pcall(table.insert, nil, 1)",
        "pcall(table.insert, {}, 'x', 1)",
        "pcall(table.remove, nil)",
    };
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        expectAsTheRunTimesOwn(h, cases);
        OwnState own(h);
        // Called from the script itself, the errors carry the script's line as the run time's do.
        for (const char* c : {"table.sort({3, 'x', 1})", "table.sort(nil)", "table.insert({}, 1, 2, 3)",
                              "local t = {} for i = 1, 100 do t[i] = i % 7 end "
                              "table.sort(t, function(a, b) return true end)"}) {
            SCOPED_TRACE(c);
            const std::string caught = std::string("local ok, m = pcall(function()\n") + c + "\nend) ";
            std::string expected = own.returned(caught + "return m");
            // Only the chunk's name differs.
            expected = expected.substr(expected.find("]:") + 1);
            const auto r = h.runEffect(caught + "assert(m:sub(-#[==[" + expected + "]==]) == [==[" + expected
                                       + "]==], m)");
            EXPECT_FALSE(r.failed) << r.error;
        }
    }
}

// LuaJIT's compiled code never calls the count hook: a script that turned the compiler on ran
// past every bound, and so did every later run of the pooled state, which kept it on. Each road
// to the compiler, tried first in a state of the run time's own.
TEST(ScriptBounds, NoScriptTurnsTheCompilerOn)
{
    const struct Road {
        const char* text;
        // Whether the road turns the compiler on in a state the program did not prepare.
        bool opens;
    } roads[] = {
        {"jit.on()", true},
        {"jit.off() jit.on()", true},
        {"require('jit').on()", true},
        {"package.loaded.jit.on()", true},
        {"debug.getregistry()._LOADED.jit.on()", true},
        {"local open = package.loadlib(library, 'luaopen_jit') if open then open() end", true},
        {"package.loaded.jit = nil package.cpath = library pcall(require, 'jit')", true},
        {"jit.flush() jit.flush(1)", false},
        {"jit.opt.start() jit.opt.start(3) jit.opt.start('hotloop=1')", false},
        {"jit.on(function() end, true)", false},
    };
    const Limits limits(2, 512);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.text);
        ScriptHarness h;
        ASSERT_FALSE(h.runEffect("").failed);
        const std::string library = runTimeFile(*h.engine);
        ASSERT_FALSE(library.empty());
        const std::string text = "local library = [[" + library + "]] " + road.text;

        Lua::lua_State* own = h.engine->luaL_newstate();
        h.engine->luaL_openlibs(own);
        h.engine->luaJIT_setmode(own, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        const std::string asked = text + " return jit.status()";
        ASSERT_EQ(h.engine->luaL_loadstring(own, asked.c_str()), 0);
        ASSERT_EQ(h.engine->lua_pcall(own, 0, 1, 0), 0) << h.engine->toString(own, -1);
        EXPECT_EQ(h.engine->lua_toboolean(own, -1) != 0, road.opens);
        h.engine->lua_close(own);

        const auto r = h.runEffect(text + kLongLoop);
        EXPECT_TRUE(mentions(r, Script::kInstructionLimitText)) << r.error;
        const auto next = h.runEffect(kLongLoop);
        EXPECT_TRUE(mentions(next, Script::kInstructionLimitText)) << next.error;
        const auto status = h.runEffect("assert(not jit.status())");
        EXPECT_FALSE(status.failed) << status.error;
    }
}

// The run time's own library is no module; any other loads as before. A handler of jit.attach
// would run with the hooks off (at every chunk compiled): none is kept.
TEST(ScriptBounds, TheRunTimeIsNoModuleAndCompilerEventsHaveNoHandlers)
{
    ScriptHarness h;
    ASSERT_FALSE(h.runEffect("").failed);
    const std::string library = runTimeFile(*h.engine);
    const auto loads = h.runEffect("local library = [[" + library + "]] "
                                   "local f, e, where = package.loadlib(library, 'luaopen_jit') "
                                   "assert(f == nil and where == 'init' and e:find('run time'), e) "
                                   "package.loaded.jit = nil package.cpath = library "
                                   "local ok, m = pcall(require, 'jit') assert(not ok and m:find('run time'), m) "
                                   "assert(type(package.loadlib('libm.so.6', 'cos')) == 'function')");
    EXPECT_FALSE(loads.failed) << loads.error;
    const auto attached = h.runEffect("jit.attach(function() handled = true end, 'bc') loadstring('return 1')");
    EXPECT_FALSE(attached.failed) << attached.error;
    const auto after = h.runEffect("assert(handled == nil, 'the handler ran')");
    EXPECT_FALSE(after.failed) << after.error;
}

// A native module may turn the compiler on between runs, and code compiled then runs on with the
// compiler off: every run of a pooled state starts interpreted, without that code.
TEST(ScriptBounds, APooledStateRunsInterpretedWhateverWasLeftInIt)
{
    const Limits limits(2, 512);
    ScriptHarness h;
    Lua::lua_State* state = h.engine->createLuaState();
    h.engine->luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    ASSERT_EQ(h.engine->luaL_loadstring(state, "function spin(n) local x = 0 for i = 1, n do x = x + 1 end "
                                               "return x end spin(1e5)"),
              0);
    ASSERT_EQ(h.engine->lua_pcall(state, 0, 0, 0), 0);
    h.engine->releaseLuaState();
    const auto compiled = h.runEffect("spin(5e7)");
    EXPECT_TRUE(mentions(compiled, Script::kInstructionLimitText)) << compiled.error;

    h.engine->luaJIT_setmode(h.engine->createLuaState(), 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    h.engine->releaseLuaState();
    const auto loop = h.runEffect(kLongLoop);
    EXPECT_TRUE(mentions(loop, Script::kInstructionLimitText)) << loop.error;
}

// Each level of a script recursing through a published function that calls it back holds a C
// frame of the program's, which LuaJIT does not count: the render thread's stack ran out. Run
// on a thread of its own, as on a render worker.
TEST(ScriptBounds, RecursionThroughPublishedCallsEndsAsACStackOverflow)
{
    const char* const recursions[] = {
        "local function r() return ('a'):gsub('a', r) end r()",
        "local t t = setmetatable({}, {__index = function() return (('a'):gsub('a', t)) end}); ('a'):gsub('a', t)",
        "local function f() obj.multiobject(1, f) end f()",
    };
    for (const bool jit : {true, false}) {
        SCOPED_TRACE(jit ? "LuaJIT" : "Lua");
        ScriptHarness h(jit);
        for (const char* recursion : recursions) {
            SCOPED_TRACE(recursion);
            ScriptHarness::Result r;
            std::thread worker([&] { r = h.runEffect(recursion); });
            worker.join();
            EXPECT_TRUE(mentions(r, "C stack overflow")) << r.error;
            // Every level was given back: a recursion as deep as the limit allows still runs.
            const auto after = h.runEffect("local function r(n) if n > 0 then return ('a'):gsub('a', "
                                           "function() return r(n - 1) end) end return 'a' end r(150)");
            EXPECT_FALSE(after.failed) << after.error;
        }
    }
}
