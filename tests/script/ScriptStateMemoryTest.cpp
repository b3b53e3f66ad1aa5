#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ScriptHarness.h"
#include "effect/filter/ScriptEdit.h"
#include "effect/object/TextInput.h"
#include "script/EffectScriptRun.h"

namespace {

// The memory the process has mapped, in kB. LuaJIT maps its states' arenas itself, out of the
// sight of the C library's allocator and of the leak checkers: a closed state that keeps its
// arena shows here, 128 kB of it at least.
long mappedKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stol(line.substr(7));
        }
    }
    return -1;
}

// What closing states may leave mapped, per state: a sixteenth of a kept arena.
constexpr long kKilobytesPerState = 8;

constexpr const char* kTable = "local t = {} for i = 1, 1000 do t[i] = i end";

}  // namespace

// Every run of "スクリプト制御" and every text with a block has a state of its own, made and
// closed for it: playing a project of twenty of them grew by some 37 MB a second.
TEST(ScriptStateMemory, RestrictedRunsAndTextBlocksGiveTheirStatesBack)
{
    constexpr int kRuns = 10000;
    ScriptHarness h;
    const ScriptHarness::DefaultEngine engine(h);
    Effect::ScriptEdit edit;
    Effect::TextInput text;
    text.createResource();
    const auto expand = [&] {
        return Effect::TextInput::expandText(L"<?local t = {} for i = 1, 1000 do t[i] = i end mes(#t)?>",
                                             [&](const std::vector<std::string>& blocks) {
                                                 return Plugin::runTextScripts(text, h.context, blocks);
                                             });
    };
    // The first runs load the run time and fill the program's own caches.
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(h.runEffect(edit, kTable).failed);
        ASSERT_EQ(expand(), L"1000");
    }
    const long before = mappedKilobytes();
    ASSERT_GT(before, 0);
    for (int i = 0; i < kRuns; ++i) {
        ASSERT_FALSE(h.runEffect(edit, kTable).failed);
        ASSERT_EQ(expand(), L"1000");
    }
    EXPECT_LT(mappedKilobytes() - before, 2 * kRuns * kKilobytesPerState);
}

// An engine closes its pooled states and its expression state when it goes.
TEST(ScriptStateMemory, AnEngineGivesBackTheStatesItCloses)
{
    constexpr int kEngines = 1000;
    // Keeps the run time loaded between the engines.
    ScriptHarness h;
    ASSERT_FALSE(h.runEffect(kTable).failed);
    const auto lifetime = [&h] {
        auto engine = std::make_shared<Plugin::LuaJitScript>(h.lock);
        engine->libraryFile = h.engine->libraryFile;
        engine->createLuaState();
        engine->releaseLuaState();
        EXPECT_EQ(engine->executeScript("return 1 + 2"), 3.0);
    };
    for (int i = 0; i < 10; ++i) {
        lifetime();
    }
    const long before = mappedKilobytes();
    for (int i = 0; i < kEngines; ++i) {
        lifetime();
    }
    // Two states an engine.
    EXPECT_LT(mappedKilobytes() - before, 2 * kEngines * kKilobytesPerState);
}
