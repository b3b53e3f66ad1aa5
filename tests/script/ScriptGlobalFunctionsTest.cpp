/*
 * Runs one-line Lua chunks against the published global functions and compares the results as
 * text. EngineState owns one engine library and one state with the functions registered, and
 * runCases takes a table of cases through both engines. No script run surrounds the calls; only
 * the current run's binding is set, and it is put back afterwards.
 */
#include "script/ScriptGlobalFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaModule.h"

namespace script_global_functions_test {

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test has to come first, since the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A state of one engine with every published function, as pooled states have
// them; the arithmetic functions need no run around them.
class EngineState {
public:
    // The library must be loaded before a state can be made, and the binding is set before the
    // functions are registered. The earlier current run is copied before it is changed, so that
    // the destructor can restore it.
    explicit EngineState(const wchar_t* library)
    {
        module.loadModule(library);
        state = module.luaL_newstate();
        module.luaL_openlibs(state);
        saved = Script::currentRun();
        Script::currentRun().binding = &module;
        Script::registerFunctions(module, state);
    }
    ~EngineState()
    {
        // The state is closed while the library is still loaded, because lua_close is code from
        // that library.
        module.lua_close(state);
        Script::currentRun() = saved;
        module.freeModule();
    }
    // A copy would close the same state a second time.
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    // Every result as text, separated by spaces; "error: " and the message on failure.
    std::string run(const std::string& text)
    {
        // Drops what the chunk before left on the stack, so that the count taken below covers only
        // this chunk's results.
        module.lua_settop(state, 0);
        // The chunk is called only if it compiled. Either failure leaves its message on top of the
        // stack, where the next line reads it.
        if (module.luaL_loadstring(state, text.c_str()) != 0 || module.lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
            return std::string("error: ") + module.toString(state, -1);
        }
        std::string results;
        // Counted once before the loop, as each pass pushes values above the results and pops them
        // again.
        const int count = module.lua_gettop(state);
        for (int i = 1; i <= count; ++i) {
            // The function and a copy of the value go on the stack, and the call replaces them
            // with one string. The results themselves stay at 1 to count.
            module.lua_getfield(state, LUA_GLOBALSINDEX, "tostring");
            module.lua_pushvalue(state, i);
            module.lua_call(state, 1, 1);
            results += (i > 1 ? " " : "") + std::string(module.toString(state, -1));
            module.pop(state);
        }
        return results;
    }

    Plugin::LuaModule module;
    Lua::lua_State* state = nullptr;
    Script::CurrentRun saved;
};

constexpr const wchar_t* kEngines[] = {L"libluajit-5.1.so.2", L"liblua5.1.so.0"};

struct Case {
    const char* script;
    const char* expected;
};

void runCases(const Case* begin, const Case* end)
{
    for (const wchar_t* library : kEngines) {
        SCOPED_TRACE(std::filesystem::path(library).string());
        // One state serves all cases of an engine, so a global set by one case would be seen by
        // the next.
        EngineState lua(library);
        for (const Case* c = begin; c != end; ++c) {
            const std::string result = lua.run(c->script);
            // With position 0, rfind tests for a prefix. The 7 cut off below is the length of that
            // prefix.
            if (std::string(c->expected).rfind("error: ", 0) == 0) {
                // The engines put the chunk name in front differently.
                EXPECT_TRUE(endsWith(result, std::string(c->expected).substr(7))) << c->script << " gave " << result;
            } else {
                EXPECT_EQ(result, c->expected) << c->script;
            }
        }
    }
}

TEST(ScriptGlobalFunctionsTest, BitOperations)
{
    // AND, OR and XOR give unsigned 32-bit results, so OR(-1, 0) is 4294967295, while SHIFT gives
    // signed ones, so SHIFT(1, 31) is negative. A left count wraps at 32, which makes 33 act as 1.
    // A right count of 40 leaves only the sign: -1 or 0. Text that reads as a number is accepted,
    // so '12' or 1 is 13.
    const Case cases[] = {
        {"return AND(255, 15)", "15"},
        {"return XOR(5, 3)", "6"},
        {"return OR(-1, 0)", "4294967295"},
        {"return OR(1, 2), AND(-1, -1), XOR(-1, 1)", "3 4294967295 4294967294"},
        {"return OR('12', 1)", "13"},
        {"return SHIFT(1, 4)", "16"},
        {"return SHIFT(-16, -2)", "-4"},
        {"return SHIFT(1, 31)", "-2147483648"},
        {"return SHIFT(1, 33)", "2"},
        {"return SHIFT(-1, -40), SHIFT(1024, -40)", "-1 0"},
        {"return OR(1)", "error: bad argument #2 (number expected, got no value)"},
        {"return AND('x', 1)", "error: bad argument #1 (number expected, got string)"},
        {"return SHIFT(1, {})", "error: bad argument #2 (number expected, got table)"},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(ScriptGlobalFunctionsTest, ColoursOfOneAndThreeArguments)
{
    // With one or two arguments RGB splits the first into channels; with three to five it packs
    // the first three and ignores the rest. Channels are clamped before packing: 300, -5, 128
    // becomes 255, 0, 128, or 16711808. The hue of 0x00FF00 is rounded in the script because it
    // may come out slightly off 120.
    const Case cases[] = {
        {"return RGB(0x123456)", "18 52 86"},
        {"return RGB(0x123456, 7)", "18 52 86"},
        {"return RGB(300, -5, 128)", "16711808"},
        {"return RGB(1, 2, 3, 4, 5)", "66051"},
        {"return RGB()", "error: bad argument #1 (number expected, got no value)"},
        {"return HSV(0, 100, 100)", "16711680"},
        {"return HSV(120, 100, 100)", "65280"},
        {"return HSV(0xFFFFFF)", "0 0 100"},
        {"local h, s, v = HSV(0x00FF00) return math.floor(h + 0.5), s, v", "120 100 100"},
        {"return HSV(0, 'a', 1)", "error: bad argument #2 (number expected, got string)"},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(ScriptGlobalFunctionsTest, Rotation)
{
    // The ten arguments are four x, y pairs, a scale and an angle in degrees. With nine or eleven
    // nothing is returned and no error is raised, which select('#') shows as 0.
    const Case cases[] = {
        // A quarter turn from +x towards +y, up to single-precision error.
        {"local r = {rotation(1, 0, 0, 1, -1, 0, 0, -1, 1, 90)} local e = {0, 1, -1, 0, 0, -1, 1, 0} "
         "local worst = 0 for i = 1, 8 do worst = math.max(worst, math.abs(r[i] - e[i])) end "
         "return #r, worst < 1e-6",
         "8 true"},
        {"return rotation(3, 4, 0, 0, 0, 0, 0, 0, 2, 0)", "6 8 0 0 0 0 0 0"},
        {"return select('#', rotation(1, 0, 0, 1, -1, 0, 0, -1, 1))", "0"},
        {"return select('#', rotation(1, 0, 0, 1, -1, 0, 0, -1, 1, 90, 5))", "0"},
        {"return rotation(1, 0, 0, 1, -1, 0, 0, -1, 1, 'x')", "error: bad argument #10 (number expected, got string)"},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(ScriptGlobalFunctionsTest, Interpolation)
{
    // The first argument is t and the rest are four points. The curve runs from the second point
    // at t = 0 to the third at t = 1. Twelve arguments are still read as two coordinates: the
    // second point is then (1, 2). Below nine, one coordinate is assumed, so a call with four
    // arguments lacks the fifth.
    const Case cases[] = {
        {"return obj.interpolation(0, 0, 10, 20, 30)", "10"},
        {"return obj.interpolation(1, 0, 10, 20, 30)", "20"},
        {"return obj.interpolation(0.5, 0, 10, 20, 30)", "15"},
        // Two coordinates from nine arguments, three from thirteen.
        {"return obj.interpolation(1, 0, 0, 1, 2, 3, 4, 5, 6)", "3 4"},
        {"return obj.interpolation(0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9)", "1 2"},
        {"return obj.interpolation(0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9)", "1 2 3"},
        // Where the segment has no length, every t gives its start.
        {"return obj.interpolation(0.3, 0, 0, 5, 5, 5, 5, 9, 9)", "5 5"},
        // t is not clamped.
        {"return obj.interpolation(2, 0, 0, 1, 0, 2, 0, 3, 0)", "6 0"},
        {"return obj.interpolation(0.5, 0, 10, 20)", "error: bad argument #5 (number expected, got no value)"},
        {"return rotation == nil, obj.rotation == nil, interpolation == nil", "false true true"},
    };
    runCases(std::begin(cases), std::end(cases));
}

}  // namespace

}  // namespace script_global_functions_test
