/*
 * Drives a movement script through ScriptMovement::getValue and checks the number that comes back
 * and the warnings left in the log. SetUp points the shared effect hook at the plugin's runner and
 * gives the movement the harness engine, so each call goes from movement to hook to LuaJIT and
 * back. Failures reach the caller as 0 plus a warning, not as an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScriptHarness.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptMovement.h"
#include "script/EffectScriptRun.h"

namespace {

class ScriptMovementValue : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effect::effectHooks().runMovementScript = &Plugin::runMovementScript;
        movement.engine = h.engine;
    }

    double valueOf(const std::string& text)
    {
        movement.scriptText = text;
        return movement.getValue(item, h.context.sectionTime, h.context);
    }

    // The messages of the movement's warnings.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> lines;
        for (const auto& line : h.log.snapshot()) {
            // The level is matched by address and the source by its full text, so a warning logged
            // under another source name isn't counted.
            if (line.type == &System::Log::WARN && line.source == "Effect::ScriptMovement::getValue") {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    ScriptHarness h;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    Effect::ScriptMovement movement{L"動き"};
    std::vector<Effect::EffectItem*> owner;
    // The constructor takes owner, and members are built in declaration order, so owner has to
    // stay above item.
    Effect::EffectItemNumber item{owner, L"X", 0.0, -1000.0, 1000.0, 0.1};
};

}  // namespace

TEST_F(ScriptMovementValue, ReturnsTheFirstResultOfALuaJitRun)
{
    // In the second row #t is 3, so 3 * 1.5 gives 4.5 and the extra result 99 is dropped. The last
    // row returns nothing, which counts as 0 and logs no warning.
    const struct {
        const char* text;
        double value;
    } rows[] = {
        {"return 2 + 3", 5.0},
        {"local t = {1, 2, 3} return #t * 1.5, 99", 4.5},
        {"return -0.25", -0.25},
        {"local x = 1", 0.0},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(valueOf(row.text), row.value) << row.text;
    }
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ScriptMovementValue, AFailedRunWarnsOnceAndGivesZero)
{
    EXPECT_EQ(valueOf("error(\"boom\")"), 0.0);
    const std::vector<std::string> lines = warnings();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("script exception: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("boom"), std::string::npos) << lines[0];
    // The engine is usable again after the failure.
    EXPECT_EQ(valueOf("return 8"), 8.0);
}

TEST_F(ScriptMovementValue, AMovementWithoutAnEngineWarnsAndGivesZero)
{
    // SetUp has already set the engine, so it has to be taken away here.
    movement.engine.reset();
    EXPECT_EQ(valueOf("return 1"), 0.0);
    const std::vector<std::string> lines = warnings();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not found script plugin."), std::string::npos) << lines[0];
}

TEST_F(ScriptMovementValue, TwoWorkersEvaluatingOneMovementGetTheirOwnValues)
{
    movement.scriptText = "return obj.getpoint(0) * 2";
    const std::vector<double> starts = {-30.0, 45.5};
    std::vector<std::unique_ptr<Effect::EffectItemNumber>> items;
    for (const double start : starts) {
        items.push_back(std::make_unique<Effect::EffectItemNumber>(owner, L"X", start, -1000.0, 1000.0, 0.1));
    }
    // Sized before any thread starts: each worker then appends to its own inner vector, and the
    // outer one never moves under them.
    std::vector<std::vector<double>> seen(starts.size());
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < starts.size(); ++w) {
        // w is captured by value because the loop goes on changing it while the worker runs.
        workers.emplace_back([&, w] {
            // Each worker has its own context copy, as render workers do.
            Render::RenderVideoTargetObject context = h.context;
            for (int i = 0; i < 200; ++i) {
                seen[w].push_back(movement.getValue(*items[w], context.sectionTime, context));
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (std::size_t w = 0; w < starts.size(); ++w) {
        ASSERT_EQ(seen[w].size(), 200u);
        for (const double value : seen[w]) {
            // With starts -30 and 45.5 the workers must see -60 and 91 in all 200 rounds; a value
            // from the other item would show up here.
            ASSERT_DOUBLE_EQ(value, starts[w] * 2) << "worker " << w;
        }
    }
    EXPECT_TRUE(warnings().empty());
}
