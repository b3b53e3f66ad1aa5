#include "script/ScriptPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptFunctionRun.h"

namespace {

class ScriptPrintTest : public ScriptFunctionRun {};

TEST_F(ScriptPrintTest, LevelsAndValues)
{
    struct Case {
        const char* script;
        // Each line as "TYPE|source|message"; empty for none.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"print(1, 'a', nil, true)", {"SCRIPT|テスト|1 a nil true"}},
        {"print('@warn', 'x')", {"WARN|テスト|x"}},
        {"print('@warn')", {"SCRIPT|テスト|@warn"}},
        {"print('@info', 1, 2)", {"INFO|テスト|1 2"}},
        {"print('@error', false)", {"ERROR|テスト|false"}},
        {"print('@verbose', 'v')", {"VERBOSE|テスト|v"}},
        // Only the four exact words choose a level.
        {"print('@debug', 'x')", {"SCRIPT|テスト|@debug x"}},
        {"print('@WARN', 'x')", {"SCRIPT|テスト|@WARN x"}},
        {"print('@warn ', 'x')", {"SCRIPT|テスト|@warn  x"}},
        {"debug_print('@warn', 'y')", {"WARN|テスト|y"}},
        {"print()", {}},
        {"print(0.5, 1e20, 2^53)", {"SCRIPT|テスト|0.5 1e+20 9.007199254741e+15"}},
        // Functions, userdata and threads add nothing, not even the space.
        {"print(1, print, coroutine.create(function() end), 2)", {"SCRIPT|テスト|1 2"}},
        {"print(print)", {"SCRIPT|テスト|"}},
        {"print('日本語', 'テキスト')", {"SCRIPT|テスト|日本語 テキスト"}},
    };
    for (Plugin::LuaBase* engine : engines()) {
        for (const Case& c : cases) {
            log.lines.clear();
            const Outcome outcome = run(*engine, c.script);
            EXPECT_EQ(outcome.error, "") << c.script;
            EXPECT_EQ(lines(), c.lines) << c.script;
        }
    }
}

TEST_F(ScriptPrintTest, Tables)
{
    struct Case {
        const char* script;
        const char* line;
    };
    const Case cases[] = {
        {"print({1, 2, 3})", "{1,2,3}"},
        {"print({a = 'x'})", "{a=\"x\"}"},
        {"print({})", "{}"},
        {"print({'s', true, false, 0.25})", "{\"s\",true,false,0.25}"},
        // A sequence shows only its sequence part.
        {"print({1, 2, b = 3})", "{1,2}"},
        {"print({1, {2, {3, 'x'}}, 'y'})", "{1,{2,{3,\"x\"}},\"y\"}"},
        {"print({a = {b = {c = 1}}})", "{a={b={c=1}}}"},
        // Other types in a table leave their place empty.
        {"print({1, print, 3})", "{1,,3}"},
        {"print({[{1}] = 2})", "{{1}=2}"},
        // The same table twice side by side is no cycle.
        {"local s = {1} print({s, s})", "{{1},{1}}"},
        {"local s = {1} print(s, s)", "{1} {1}"},
        // A table met again inside itself.
        {"local t = {1} t[2] = t print(t)", "{1,{...}}"},
        {"local t = {} t.self = t print(t)", "{self={...}}"},
        {"local a = {} local b = {a} a.b = b print(a)", "{b={{...}}}"},
        {"local t = {} t[t] = 1 print(t)", "{{...}=1}"},
        {"local t = {1} t[2] = {t} print('x', t)", "x {1,{{...}}}"},
        {"print('@warn', {1})", "{1}"},
    };
    for (Plugin::LuaBase* engine : engines()) {
        for (const Case& c : cases) {
            log.lines.clear();
            const Outcome outcome = run(*engine, c.script);
            EXPECT_EQ(outcome.error, "") << c.script;
            const std::vector<std::string> got = lines();
            ASSERT_EQ(got.size(), 1u) << c.script;
            EXPECT_TRUE(endsWith(got[0], std::string("|テスト|") + c.line)) << c.script << " gave " << got[0];
        }
        // Pairs come in the run time's order. Number keys are written from a
        // copy, so the walk goes on after them.
        for (const char* script : {"print({[5] = 1, a = 2})", "print({[1.5] = 'a', [2.5] = 'b'})"}) {
            log.lines.clear();
            run(*engine, script);
            const std::vector<std::string> got = lines();
            ASSERT_EQ(got.size(), 1u) << script;
            EXPECT_TRUE(got[0] == "SCRIPT|テスト|{5=1,a=2}" || got[0] == "SCRIPT|テスト|{a=2,5=1}" ||
                        got[0] == "SCRIPT|テスト|{1.5=\"a\",2.5=\"b\"}" ||
                        got[0] == "SCRIPT|テスト|{2.5=\"b\",1.5=\"a\"}")
                << got[0];
        }
    }
}

// Nesting deeper than the run time's call depth ends the run with its error
// instead of running off the stack; the state serves the next run.
TEST_F(ScriptPrintTest, DeepNestingFailsTheRunAndLeavesTheStateUsable)
{
    for (Plugin::LuaBase* engine : engines()) {
        log.lines.clear();
        const Outcome deep = run(*engine, "local t = {} for i = 1, 100000 do t = {t} end print(t)");
        EXPECT_NE(deep.error, "");
        const Outcome next = run(*engine, "local t = {} for i = 1, 20 do t = {t} end print(t) result = 1");
        EXPECT_EQ(next.error, "");
        EXPECT_EQ(next.result, "1");
        EXPECT_TRUE(endsWith(lines().back(), "|{{{{{{{{{{{{{{{{{{{{{}}}}}}}}}}}}}}}}}}}}}")) << lines().back();
    }
}

TEST(ScriptPrintLevel, OnlyTheFourWords)
{
    EXPECT_EQ(Script::Print::levelOf("@info"), &System::Log::INFO);
    EXPECT_EQ(Script::Print::levelOf("@warn"), &System::Log::WARN);
    EXPECT_EQ(Script::Print::levelOf("@error"), &System::Log::ERROR);
    EXPECT_EQ(Script::Print::levelOf("@verbose"), &System::Log::VERBOSE);
    for (const char* other : {"@script", "warn", "@", "", "@warning", "@Info"}) {
        EXPECT_EQ(Script::Print::levelOf(other), nullptr) << other;
    }
}

}  // namespace
