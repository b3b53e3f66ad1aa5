/*
 * Checks the registry of Lua engines and the expression evaluator built on it, mostly through the
 * log lines and errors they produce. The capture is opened before the service, because
 * constructing the service already writes the registration lines the tests compare. Lookups go by
 * tag, and the engine library itself is loaded only once an expression is evaluated.
 */
#include <gtest/gtest.h>

#include "core/LogCapture.h"
#include "script/LuaBase.h"
#include "script/ScriptService.h"

TEST(ScriptService, RegistersBothEnginesWithoutLoadingAndFindsThemByTag)
{
    LogCapture log;
    Plugin::ScriptService service;
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "INFO|Plugin::ScriptService::registerPlugin|register script plugin [Lua5.1.4]",
                               "INFO|Plugin::ScriptService::registerPlugin|register script plugin [LuaJIT2.1]"}));
    // Without a tag the lookup yields luaJIT, although the plain Lua engine is registered before
    // it.
    EXPECT_EQ(service.findScriptPlugin()->tag, "luaJIT");
    EXPECT_EQ(service.findScriptPlugin("lua")->name, L"Lua5.1.4");
    EXPECT_EQ(service.findScriptPlugin("luaJIT")->libraryFile, L"libluajit-5.1.so.2");
    // Tags match by exact case, so "LUA" does not find "lua".
    try {
        service.findScriptPlugin("LUA");
        ADD_FAILURE() << "found";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "not found script plugin.\n\n[Note]\nLUA\n\n[Place]\nPlugin::ScriptService::findScriptPlugin()");
    }
}

TEST(ScriptService, ExecuteCalcEvaluatesBareExpressions)
{
    LogCapture log;
    Plugin::ScriptService service;
    // A string result goes through Lua's number conversion: '5' gives 5.0, while 'x' cannot be
    // converted and gives 0.0 instead of an error.
    const struct {
        const wchar_t* text;
        double value;
    } cases[] = {{L"1+2*3", 7.0}, {L"2^10", 1024.0}, {L"'5'", 5.0}, {L"(1.5)", 1.5}, {L"'x'", 0.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(service.executeCalc(c.text), c.value);
    }
    // No library is open in the expression state; a fault of the text is a plain failure.
    const struct {
        const wchar_t* text;
        const char* error;
    } failures[] = {{L"math.pi", "pcall failed"}, {L"1+", "loadstring failed"}, {L"nil+1", "pcall failed"}};
    for (const auto& f : failures) {
        try {
            service.executeCalc(f.text);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), f.error);
        }
    }
    EXPECT_EQ(service.executeCalc(L"1+1"), 2.0);
    // Nine evaluations, three of them failing, share one load of the library.
    EXPECT_EQ(log.count("INFO|Plugin::LuaModule::loadModule|load script module [libluajit-5.1.so.2]"), 1);
}

TEST(ScriptService, ASecondEngineOfATagIsDroppedAndLogged)
{
    LogCapture log;
    Plugin::ScriptService service;
    const auto first = service.findScriptPlugin("lua");
    service.registerPlugin([](Plugin::ScriptLock& lock) { return std::make_shared<Plugin::LuaScript>(lock); },
                           "Plugin::LuaScript", "lua", L"Lua5.1.4", L"liblua5.1.so.0");
    EXPECT_EQ(service.findScriptPlugin("lua"), first);
    // One line comes from the constructor and one from the repeated call, which logs even though
    // the first engine stays.
    EXPECT_EQ(log.count("INFO|Plugin::ScriptService::registerPlugin|register script plugin [Lua5.1.4]"), 2);
}
