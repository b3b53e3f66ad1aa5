#include "script/ScriptBudget.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/os/Thread.h"

namespace Script {

namespace {

std::atomic<bool> cancelled{false};
thread_local RunBudget* activeRun = nullptr;

std::int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Marks each armed run's deadline as passed when its time comes. Runs only wake the thread
// when their deadline is earlier than the one it sleeps towards, which a run of the usual
// limit never is while an earlier run's deadline stands: a run costs two short locks.
class Watchdog {
public:
    static Watchdog& get()
    {
        static Watchdog watchdog;
        return watchdog;
    }

    ~Watchdog()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) {
            thread.join();
        }
    }

    // False when the thread cannot run.
    bool arm(RunDeadline& deadline)
    {
        std::unique_lock lock(mutex);
        if (!start()) {
            return false;
        }
        armed.push_back(&deadline);
        if (deadline.at < planned) {
            planned = deadline.at;
            lock.unlock();
            wake.notify_one();
        }
        return true;
    }

    void disarm(RunDeadline& deadline)
    {
        const std::lock_guard lock(mutex);
        // Runs nest, so the run that ends is mostly the last armed.
        const auto found = std::find(armed.rbegin(), armed.rend(), &deadline);
        if (found != armed.rend()) {
            armed.erase(std::next(found).base());
        }
    }

private:
    Watchdog() = default;

    bool start()
    {
        if (!thread.joinable() && !failed) {
            try {
                thread = std::thread([this] { watch(); });
            } catch (const std::system_error&) {
                failed = true;
            }
        }
        return !failed;
    }

    void watch()
    {
        Platform::Os::setCurrentThreadName("ScriptWatchdog");
        std::unique_lock lock(mutex);
        while (!stopping) {
            const std::int64_t now = steadyNow();
            std::int64_t next = INT64_MAX;
            for (RunDeadline* deadline : armed) {
                if (deadline->at <= now) {
                    deadline->passed.store(true, std::memory_order_relaxed);
                } else {
                    next = std::min(next, deadline->at);
                }
            }
            planned = next;
            if (next == INT64_MAX) {
                wake.wait(lock);
            } else {
                wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next)));
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<RunDeadline*> armed;
    // When the thread looks next.
    std::int64_t planned = INT64_MAX;
    bool stopping = false;
    bool failed = false;
    std::thread thread;
};

// Raises the text with the script's place in front, as Lua's own errors have it: a hook has
// no place of its own, so the place is that of the function the hook stopped.
void raiseWhere(const Plugin::LuaModule& lua, Lua::lua_State* state, const char* text)
{
    char message[256];
    lua.luaL_where(state, 0);
    std::snprintf(message, sizeof message, "%s%s", lua.toString(state, -1), text);
    lua.lua_pushstring(state, message);
    lua.lua_error(state);
}

}  // namespace

RunLimits& runLimits()
{
    static RunLimits limits;
    return limits;
}

void cancelRuns()
{
    cancelled.store(true, std::memory_order_relaxed);
}

bool runsCancelled()
{
    return cancelled.load(std::memory_order_relaxed);
}

void resumeRuns()
{
    cancelled.store(false, std::memory_order_relaxed);
}

StateMeter::StateMeter(const Plugin::LuaModule& lua, Lua::lua_State* state)
{
    original = lua.lua_getallocf(state, &originalData);
    used = static_cast<std::int64_t>(lua.lua_gc(state, LUA_GCCOUNT, 0)) * 1024 + lua.lua_gc(state, LUA_GCCOUNTB, 0);
    lua.lua_setallocf(state, &StateMeter::allocate, this);
}

void* StateMeter::allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto* meter = static_cast<StateMeter*>(data);
    const std::int64_t before = block != nullptr ? static_cast<std::int64_t>(oldSize) : 0;
    const std::int64_t growth = static_cast<std::int64_t>(newSize) - before;
    // Only growth is refused: Lua counts on frees and shrinks to succeed.
    if (growth > 0 && meter->limit > 0 && meter->used + meter->host + growth > meter->limit) {
        meter->refused = true;
        return nullptr;
    }
    void* result = meter->original(meter->originalData, block, oldSize, newSize);
    if (result != nullptr || newSize == 0) {
        meter->used += growth;
    }
    return result;
}

RunBudget::RunBudget(const Plugin::LuaModule& lua, Lua::lua_State* state, StateMeter& meter)
    : lua(lua), state(state), meter(meter), outer(activeRun), outerGate(Platform::Gpu::threadMemoryGate())
{
    const RunLimits& limits = runLimits();
    instructionLimit = static_cast<std::uint64_t>(limits.instructionMillions > 0 ? limits.instructionMillions : 1)
                       * 1000000u;
    meter.limit = static_cast<std::int64_t>(limits.memoryMegabytes > 0 ? limits.memoryMegabytes : 1) << 20;
    // What the state already holds (globals a pooled state keeps) is not this run's.
    meter.limit += meter.used;
    meter.host = 0;
    meter.refused = false;
    deadline.at = steadyNow() + static_cast<std::int64_t>(std::max(limits.timeMilliseconds, 1)) * 1000000;
    if (outer != nullptr) {
        deadline.at = std::min(deadline.at, outer->deadline.at);
    }
    deadline.watched = Watchdog::get().arm(deadline);
    activeRun = this;
    Platform::Gpu::setThreadMemoryGate(this);
    lua.lua_sethook(state, &RunBudget::countHook, LUA_MASKCOUNT, kHookInterval);
}

RunBudget::~RunBudget()
{
    // Switching the hook off and on again makes LuaJIT rewrite its dispatch table twice a run:
    // between runs it stays set, with a count no code outside a run reaches.
    lua.lua_sethook(state, &RunBudget::countHook, LUA_MASKCOUNT, INT_MAX);
    if (meter.refused) {
        collect();
    }
    meter.limit = 0;
    meter.host = 0;
    if (deadline.watched) {
        Watchdog::get().disarm(deadline);
    }
    Platform::Gpu::setThreadMemoryGate(outerGate);
    activeRun = outer;
}

void RunBudget::countHook(Lua::lua_State* state, lua_Debug*)
{
    RunBudget* run = activeRun;
    if (run == nullptr) {
        return;
    }
    run->instructions += kHookInterval;
    if (const char* bound = run->check()) {
        raiseWhere(run->lua, state, bound);
    }
}

const char* RunBudget::check()
{
    if (runsCancelled()) {
        stop = kCancelledText;
    } else if (instructions > instructionLimit) {
        stop = kInstructionLimitText;
    } else if (meter.refused) {
        // A script that caught the refusal with pcall and goes on.
        stop = kMemoryLimitText;
    } else if (deadline.watched ? deadline.passed.load(std::memory_order_relaxed) : steadyNow() > deadline.at) {
        stop = kTimeLimitText;
    } else {
        return nullptr;
    }
    // No pcall in the script can hold the run: every further instruction raises again.
    lua.lua_sethook(state, &RunBudget::countHook, LUA_MASKCOUNT, 1);
    return stop;
}

const char* RunBudget::charge(std::uint64_t steps)
{
    RunBudget* run = activeRun;
    if (run == nullptr) {
        return nullptr;
    }
    run->instructions += steps;
    return run->check();
}

void RunBudget::chargeOrRaise(std::uint64_t steps)
{
    if (const char* bound = charge(steps)) {
        throw std::runtime_error(bound);
    }
}

void RunBudget::chargeBytes(std::size_t bytes)
{
    RunBudget* run = activeRun;
    if (run != nullptr && run->meter.limit > 0
        && static_cast<std::int64_t>(bytes) > run->meter.limit - run->meter.used - run->meter.host) {
        run->meter.refused = true;
        throw std::runtime_error(kMemoryLimitText);
    }
}

void RunBudget::checkCall()
{
    if (RunBudget* run = activeRun) {
        if (const char* bound = run->check()) {
            throw std::runtime_error(bound);
        }
    }
}

bool RunBudget::crossed()
{
    const RunBudget* run = activeRun;
    return run != nullptr && run->stop != nullptr;
}

bool RunBudget::admit(std::uint64_t bytes)
{
    const auto size = static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX / 2));
    if (meter.limit > 0 && meter.used + meter.host + size > meter.limit) {
        meter.refused = true;
        return false;
    }
    meter.host += size;
    return true;
}

void RunBudget::release(std::uint64_t bytes)
{
    meter.host -= static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX / 2));
}

std::string RunBudget::describe(const char* message) const
{
    const std::string text = message != nullptr ? message : "";
    const char* bound = stop != nullptr ? stop : meter.refused ? kMemoryLimitText : nullptr;
    // The hook's own error keeps its place in the script; anything else the script made of it does not count.
    if (bound != nullptr && text.find(bound) == std::string::npos) {
        return bound;
    }
    return text;
}

void RunBudget::collect()
{
    meter.limit = 0;
    // Under a protected call: a finaliser a script left behind may raise.
    lua.lua_pushcclosure(
        state,
        [](Lua::lua_State* inner) {
            activeRun->lua.lua_gc(inner, LUA_GCCOLLECT, 0);
            return 0;
        },
        0);
    if (lua.lua_pcall(state, 0, 0, 0) != 0) {
        lua.pop(state);
    }
}

}  // namespace Script
