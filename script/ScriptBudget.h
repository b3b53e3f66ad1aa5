#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/gpu/MemoryGate.h"
#include "script/LuaModule.h"

namespace Script {

// Bounds of every script run, section "Script" of the settings. Far above what
// any shipped script needs; a run beyond one fails like any script error.
struct RunLimits {
    // Lua instructions a run may execute, in millions.
    std::int32_t instructionMillions = 1000;
    // Bytes a state and the textures of the run's calls may hold while a run is in it, in MiB.
    std::int32_t memoryMegabytes = 512;
    // Milliseconds a run may last, its calls into the program included.
    std::int32_t timeMilliseconds = 10000;
};
RunLimits& runLimits();

// Instructions between two looks of the count hook.
constexpr int kHookInterval = 10000;

constexpr const char* kInstructionLimitText = "script instruction limit exceeded";
constexpr const char* kMemoryLimitText = "script memory limit exceeded";
constexpr const char* kCancelledText = "script run cancelled";
constexpr const char* kTimeLimitText = "script time limit exceeded";

// Makes every running and later run fail at its next hook look or call into the
// program: the program is closing.
void cancelRuns();
bool runsCancelled();
// Lets runs go on again; for tests.
void resumeRuns();

// Counts what a state holds through its allocator and refuses growth beyond the
// limit while a run is armed. The state's own allocator does the work, so this
// holds for LuaJIT, whose 64-bit builds take no allocator of ours at creation.
// Close the state before the meter goes.
class StateMeter {
public:
    StateMeter(const Plugin::LuaModule& lua, Lua::lua_State* state);
    StateMeter(const StateMeter&) = delete;
    StateMeter& operator=(const StateMeter&) = delete;

    std::int64_t getUsed() const { return used; }

private:
    friend class RunBudget;
    static void* allocate(void* meter, void* block, std::size_t oldSize, std::size_t newSize);

    lua_Alloc original = nullptr;
    void* originalData = nullptr;
    std::int64_t used = 0;
    // Bytes of the textures the armed run made and still holds (less what it ended).
    std::int64_t host = 0;
    // Zero: no bound (no run armed).
    std::int64_t limit = 0;
    bool refused = false;
};

// A run's deadline as the watchdog thread keeps it: the thread sets passed once the
// time is over, so that a look at the deadline is one atomic load, not a clock read.
struct RunDeadline {
    // Steady clock nanoseconds.
    std::int64_t at = 0;
    std::atomic<bool> passed{false};
    // False when no watchdog could start: the run then reads the clock at each look.
    bool watched = false;
};

// One run's budget, from its start to its end: the count hook on the state, the
// meter armed, the deadline, and the thread's texture gate. Runs nest (a script
// that runs another); the innermost is the one the hook charges, and none ends
// later than the run around it.
class RunBudget final : private Platform::Gpu::MemoryGate {
public:
    RunBudget(const Plugin::LuaModule& lua, Lua::lua_State* state, StateMeter& meter);
    ~RunBudget();
    RunBudget(const RunBudget&) = delete;
    RunBudget& operator=(const RunBudget&) = delete;

    std::uint64_t getInstructions() const { return instructions; }
    // Work the run time does not count, done by the host for the innermost run
    // (the steps of a pattern match): the bound's text once the run is over its
    // budget, else null.
    static const char* charge(std::uint64_t steps);
    // The same, raising with the bound's text instead of giving it.
    static void chargeOrRaise(std::uint64_t steps);
    // Host memory a run's call is about to hold; raises when the run's ceiling has no room for it.
    static void chargeBytes(std::size_t bytes);
    // Before and after every call of a script into the program, and now and then inside a
    // long one: raises with the bound's text once the innermost run is past one (cancelled,
    // out of time or memory). Cheap: no clock is read.
    static void checkCall();
    // Whether the innermost run is past a bound.
    static bool crossed();
    // The error text of a failed run: the bound it crossed, or the Lua message.
    std::string describe(const char* message) const;

private:
    static void countHook(Lua::lua_State* state, lua_Debug* record);
    bool admit(std::uint64_t bytes) override;
    void release(std::uint64_t bytes) override;
    // The bound the run crossed, or null; once crossed, every instruction raises again.
    const char* check();
    // Garbage of a run refused for memory goes at once, so that the next run starts below the bound.
    void collect();

    const Plugin::LuaModule& lua;
    Lua::lua_State* state;
    StateMeter& meter;
    RunBudget* outer;
    Platform::Gpu::MemoryGate* outerGate;
    RunDeadline deadline;
    std::uint64_t instructions = 0;
    std::uint64_t instructionLimit = 0;
    const char* stop = nullptr;
};

}  // namespace Script
