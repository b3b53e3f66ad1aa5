/*
 * Runs short Lua scripts on the engines the base fixture offers and compares the global result,
 * the error text, the collected message and the drawn flag. The effect tests change the shared
 * scene, object and context between runs, so the order of those changes matters. Random numbers
 * are checked against a Python program started through a pipe, whose output is read in step with
 * the script's. A second fixture runs the same functions from a movement, where the effect-only
 * ones must refuse.
 */
#include "script/ScriptObjFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptFunctionRun.h"
#include "core/ScopedHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/object/FilterObject.h"
#include "effect/script/ScriptMovement.h"
#include "effect/script/SceneChangeScript.h"
#include "render/SectionTime.h"
#include "script/ScriptHooks.h"

namespace {

class ScriptObjFunctionsTest : public ScriptFunctionRun {
protected:
    struct Case {
        const char* script;
        // The result, or for a failing run the end of its error text after "error: ".
        const char* expected;
    };

    // Runs each case on each engine. An expected text that starts with "error: " loses those 7
    // characters and is compared with the end of the error, so whatever the engine puts before the
    // message doesn't matter: "error: piece failed" needs an error ending in "piece failed". Other
    // cases must give no error and exactly the expected result.
    void runCases(const std::vector<Case>& cases)
    {
        for (Plugin::LuaBase* engine : engines()) {
            SCOPED_TRACE(engine->tag);
            for (const Case& c : cases) {
                const Outcome outcome = run(*engine, c.script);
                const std::string expected = c.expected;
                if (expected.rfind("error: ", 0) == 0) {
                    EXPECT_TRUE(endsWith(outcome.error, expected.substr(7))) << c.script << " gave " << outcome.error;
                } else {
                    EXPECT_EQ(outcome.error, "") << c.script;
                    EXPECT_EQ(outcome.result, expected) << c.script;
                }
            }
        }
    }
};

TEST_F(ScriptObjFunctionsTest, GetInfo)
{
    // These three values come back in the same order from getinfo('bpm'), as 150,3,0.5.
    scene.view.tempoBpm = 150.0f;
    scene.view.tempoBeat = 3;
    scene.view.tempoOffset = 0.5f;
    runCases({
        {"result = table.concat({obj.getinfo('image_max')}, ',')", "16384,16384"},
        {"result = obj.getinfo('version')", "2001000"},
        {"result = obj.getinfo('filter')", "false"},
        {"result = obj.getinfo('saving')", "false"},
        {"result = obj.getinfo('script_path')", "/scripts/効果/"},
        {"result = table.concat({obj.getinfo('bpm')}, ',')", "150,3,0.5"},
        {"local c = obj.getinfo('clock') result = type(c) == 'number' and c >= 0", "true"},
        // The run's own clock starts with its body and moves.
        {"local a = obj.getinfo('script_time') local b repeat b = obj.getinfo('script_time') until b > a "
         "result = a >= 0 and a < 60000",
         "true"},
        {"obj.getinfo('x')", "error: invalid get info name"},
        {"obj.getinfo('Filter')", "error: invalid get info name"},
        {"obj.getinfo()", "error: bad argument #1 (string expected, got no value)"},
    });
    // The first table expects false for 'filter' and 'saving', so the flag and the hook may change
    // only after it has run. The flag turns 'filter' to true, and the hook's answer turns 'saving'
    // to true.
    context.frameBuffer = true;
    System::ScopedHooks<Script::ScriptHooks> hooks(Script::scriptHooks());
    hooks->isOutputRunning = [] { return true; };
    runCases({
        {"result = obj.getinfo('filter')", "true"},
        {"result = obj.getinfo('saving')", "true"},
    });
}

TEST_F(ScriptObjFunctionsTest, Mes)
{
    for (Plugin::LuaBase* engine : engines()) {
        // Both spellings append to one message, and the number 12 is turned into text.
        EXPECT_EQ(run(*engine, "mes('a') obj.mes('日本') mes(12)").message, L"a日本12");
        EXPECT_EQ(run(*engine, "").message, L"");
        const Outcome missing = run(*engine, "mes('kept') mes()");
        EXPECT_TRUE(endsWith(missing.error, "bad argument #1 (string expected, got no value)")) << missing.error;
        // Text added before the failing call survives the error.
        EXPECT_EQ(missing.message, L"kept");
    }
}

TEST_F(ScriptObjFunctionsTest, RandomNumbersOfTheDocumentedCall)
{
    for (Plugin::LuaBase* engine : engines()) {
        // With a seed of -10 and frame 5 both given, the layer must have no influence, so four
        // different layers give the same three numbers.
        for (const std::int32_t layer : {0, 1, 5, 99}) {
            object->layer = layer;
            const Outcome outcome =
                run(*engine, "result = rand(1, 6, -10, 5) .. ',' .. string.format('%.11f', rand1(-10, 5)) .. ',' .. "
                             "obj.rand(1, 6, -10, 5)");
            EXPECT_EQ(outcome.result, "4,0.16183227929,4") << layer;
        }
    }
}

TEST_F(ScriptObjFunctionsTest, RandomNumbersFollowTheRun)
{
    const auto value = [this](const char* script) { return run(script).result; };
    // The range is wide so that two different draws are very unlikely to land on the same integer,
    // which the inequality checks below depend on.
    const char* rand = "result = rand(-1000000, 1000000)";
    const std::string first = value(rand);
    EXPECT_EQ(value(rand), first) << "the same object, layer, sub-object and frame";
    // Swapped bounds give the same number as ordered ones, and equal bounds give that bound.
    EXPECT_EQ(value("result = rand(6, 1) == rand(1, 6) and rand(3, 3) == 3"), "true");
    EXPECT_EQ(value("result = rand1() == obj.rand1() and rand(0, 9) == obj.rand(0, 9)"), "true");
    // Another layer, sub-object or frame draws other numbers.
    object->layer = 3;
    EXPECT_NE(value(rand), first);
    // One input changes at a time: the layer goes back before the sub-object index moves, and the
    // index goes back before the frame does. Otherwise a difference couldn't be put down to one of
    // them.
    object->layer = 2;
    context.instanceIndex = 1;
    EXPECT_NE(value(rand), first);
    context.instanceIndex = 0;
    context.frame = 13;
    EXPECT_NE(value(rand), first);
    // A fixed frame argument gives the same number at every frame; a start offset counts.
    const std::string fixed = value("result = rand1(7, 40)");
    // At frame 40 the call without a frame argument must equal the one that names frame 40.
    context.frame = 40;
    EXPECT_EQ(value("result = rand1(7, 40)"), fixed);
    EXPECT_EQ(value("result = rand1(7)"), fixed);
    // The start offset is subtracted from the frame: 40 - 5 draws for frame 35 and differs, while
    // frame 45 below gives 45 - 5 = 40 and matches the fixed number again. That 40 is also why
    // rand1(nil, 40) equals rand1() further down and rand1(nil, 41) doesn't.
    context.startOffset = 5;
    EXPECT_NE(value("result = rand1(7)"), fixed);
    context.frame = 45;
    EXPECT_EQ(value("result = rand1(7)"), fixed);
    // nil stands for an argument left out.
    EXPECT_EQ(value("result = rand1(nil, 40) == rand1() and rand1(nil, 41) ~= rand1()"), "true");
    EXPECT_EQ(value("result = rand(1, 10, nil, nil) == rand(1, 10)"), "true");
    EXPECT_TRUE(endsWith(run("rand(1)").error, "bad argument #2 (number expected, got no value)"));
    EXPECT_TRUE(endsWith(run("rand1('x')").error, "bad argument #1 (number expected, got string)"));
}

// The Python reference computes the numbers from the formula on its own.
TEST_F(ScriptObjFunctionsTest, RandomNumbersMatchTheReference)
{
    // The test needs this variable to find the Python program, and fails without it.
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // Each entry lists the low bound, the high bound, the seed and the frame; a lone "-" means the
    // argument is left out. The entries cover swapped and equal bounds and the ends of the 32-bit
    // range.
    const std::vector<std::string> calls = {"1,6,-10,5", "6,1,-,-", "-100,100,10,-", "0,1,0,-1",
                                            "-7,1000000,-2147483648,2147483647", "5,5,2147483647,0",
                                            "-1000000000,1000000000,123456789,-"};
    object->layer = 4;
    context.instanceIndex = 2;
    context.frame = 40;
    context.startOffset = 3;
    // The leading arguments are the layer 4, the sub-object 2, "-" for no item seed, and the frame
    // 37, which is frame 40 less the start offset 3. They must be kept in step with the four
    // assignments above.
    std::string command = std::string("/usr/bin/python3 ") + source + "/tests/script/script_random.py 4 2 - 37";
    std::string script = "local r = {} ";
    for (const std::string& call : calls) {
        command += " " + call;
        std::string args = call;
        for (std::size_t at = args.find('-', 0); at != std::string::npos; at = args.find('-', at + 1)) {
            // A minus sign counts as a left-out argument only when it fills its whole field. In
            // "-100,100,10,-" the first one belongs to a number and stays, and the last becomes
            // nil.
            const bool alone = (at == 0 || args[at - 1] == ',') && (at + 1 == args.size() || args[at + 1] == ',');
            if (alone) {
                args.replace(at, 1, "nil");
            }
        }
        // rand1 takes no bounds, so everything up to the second comma is cut: "1,6,-10,5" leaves
        // "-10,5".
        const std::string tail = args.substr(args.find(',', args.find(',') + 1) + 1);
        // 17 significant digits bring a double back unchanged, which lets the comparison below be
        // exact.
        script += "r[#r + 1] = string.format('%d %.17g', rand(" + args + "), rand1(" + tail + ")) ";
    }
    script += "result = table.concat(r, '\\n')";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char buffer[256];
    // The pipe is read to its end before it is closed. A line longer than the buffer arrives in
    // pieces that simply join up.
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        expected += buffer;
    }
    // A non-zero status means that the reference program failed, so its output can't be used.
    ASSERT_EQ(pclose(pipe), 0) << expected;
    for (Plugin::LuaBase* engine : engines()) {
        SCOPED_TRACE(engine->tag);
        const Outcome outcome = run(*engine, script);
        ASSERT_EQ(outcome.error, "");
        std::istringstream got(outcome.result);
        std::istringstream reference(expected);
        // Both texts hold one integer and one fraction per call, in the order of the calls. A
        // short output stops the test instead of comparing stale zeros.
        for (const std::string& call : calls) {
            long long gotRange = 0;
            long long wantRange = 0;
            double gotUnit = 0.0;
            double wantUnit = 0.0;
            ASSERT_TRUE(got >> gotRange >> gotUnit) << outcome.result;
            ASSERT_TRUE(reference >> wantRange >> wantUnit) << expected;
            EXPECT_EQ(gotRange, wantRange) << call;
            EXPECT_EQ(gotUnit, wantUnit) << call;
        }
    }
}

TEST_F(ScriptObjFunctionsTest, MultiObjectCallsOncePerPiece)
{
    // The numbering is back at 0/1 after the loop, a count of 2.9 runs two pieces, and zero or
    // negative counts run none. An error raised in a piece comes out of the whole run.
    runCases({
        {"local seen = {} obj.multiobject(3, function() seen[#seen + 1] = obj.index .. '/' .. obj.num end) "
         "result = table.concat(seen, ',') .. ' ' .. obj.index .. '/' .. obj.num",
         "0/3,1/3,2/3 0/1"},
        {"local n = 0 obj.multiobject(2.9, function() n = n + 1 end) result = n", "2"},
        {"local n = 0 obj.multiobject(0, function() n = n + 1 end) obj.multiobject(-4, function() n = n + 1 end) "
         "result = n",
         "0"},
        {"obj.multiobject(2, 5)", "error: bad argument #2 (function expected, got number)"},
        {"obj.multiobject(3, function() if obj.index == 1 then error('piece failed') end end)", "error: piece failed"},
    });
    // Pieces of a piece number on from it.
    context.instanceIndex = 1;
    // The context is now piece 1 of 2. Splitting it by 3 numbers the new pieces from 1 * 3 + 0 = 3
    // up to 5, out of 2 * 3 = 6.
    context.instanceCount = 2;
    const Outcome nested =
        run("local seen = {} obj.multiobject(3, function() seen[#seen + 1] = obj.index .. '/' .. obj.num end) "
            "result = table.concat(seen, ',')");
    EXPECT_EQ(nested.result, "3/6,4/6,5/6");
    // multiobject alone marks the run as drawn, since the callback draws nothing; the last check
    // shows a plain run without the mark.
    EXPECT_TRUE(nested.drawn);
    EXPECT_EQ(context.instanceIndex, 1);
    EXPECT_EQ(context.instanceCount, 2);
    // A failing piece leaves the numbering as it was.
    run("obj.multiobject(3, function() error('x') end)");
    EXPECT_EQ(context.instanceIndex, 1);
    EXPECT_EQ(context.instanceCount, 2);
    EXPECT_FALSE(run("result = 1").drawn);
}

// Runs scripts as movements of the one number item below instead of as an effect, on the engines
// and context of the base fixture.
class ScriptMovementRunTest : public ScriptFunctionRun {
protected:
    // The first result of a movement run, or the error text after "error: ".
    std::string runMovement(Plugin::LuaBase& engine, const std::string& text)
    {
        const Render::SectionTime time;
        // A new instance is made for each call, and the default section time is declared before it
        // so that it outlives it.
        std::unique_ptr<Plugin::ScriptPluginInstance> instance =
            engine.createMovementInstance(movement, item, time, context);
        try {
            char number[64];
            // This format prints a whole number without a decimal point, so a result of 512.0
            // reads "512" and can be compared with std::to_string of an integer.
            std::snprintf(number, sizeof number, "%.17g", instance->executeMovement(text));
            return number;
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }

    Effect::ScriptMovement movement{L"動き"};
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item{items, L"X", 0.0, -100.0, 100.0, 0.1};
};

// Movement runs have no effect and no render target: the effect-only functions
// refuse them, and random numbers draw per parameter item instead of per sub-object.
TEST_F(ScriptMovementRunTest, EffectOnlyFunctionsRefuseAndRandomNumbersFollowTheItem)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // The reference is given the seed as a signed 32-bit number, so the same conversion is made
    // here before it is printed.
    const std::int32_t itemSeed = static_cast<std::int32_t>(item.getRandomSeed());
    // Here the sub-object is "-" and the item seed is given, the reverse of the effect test. The
    // two calls differ in whether they name a seed and a frame.
    const std::string command = std::string("/usr/bin/python3 ") + source + "/tests/script/script_random.py 2 - " +
                                std::to_string(itemSeed) + " 12 0,1000,-,- 0,1000,25,7";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        expected += buffer;
    }
    ASSERT_EQ(pclose(pipe), 0) << expected;
    std::istringstream reference(expected);
    long long plainRange = 0;
    long long seededRange = 0;
    double plainUnit = 0.0;
    double seededUnit = 0.0;
    // The reference answers call by call, so the range and fraction of the plain call come before
    // those of the seeded one.
    ASSERT_TRUE(reference >> plainRange >> plainUnit >> seededRange >> seededUnit) << expected;
    for (Plugin::LuaBase* engine : engines()) {
        SCOPED_TRACE(engine->tag);
        for (const char* script : {"return obj.data('x')", "obj.effect()", "obj.effect('ぼかし')",
                                   "obj.multiobject(2, function() end)"}) {
            const std::string error = runMovement(*engine, script);
            EXPECT_NE(error.find("not effect script."), std::string::npos) << script << " gave " << error;
        }
        EXPECT_EQ(runMovement(*engine, "return rand(0, 1000)"), std::to_string(plainRange));
        EXPECT_EQ(runMovement(*engine, "return rand(0, 1000, 25, 7)"), std::to_string(seededRange));
        char unit[64];
        // Printed in the same format as runMovement uses, so equal strings mean equal doubles.
        std::snprintf(unit, sizeof unit, "%.17g", plainUnit);
        EXPECT_EQ(runMovement(*engine, "return rand1()"), unit);
        std::snprintf(unit, sizeof unit, "%.17g", seededUnit);
        EXPECT_EQ(runMovement(*engine, "return obj.rand1(25, 7)"), unit);
        // A movement yields a number, so the boolean is mapped to one: 2 stands for false.
        EXPECT_EQ(runMovement(*engine, "return obj.getinfo('filter') and 1 or 2"), "2");
    }
}

}  // namespace
