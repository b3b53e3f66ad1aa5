// Goal: 10,000 effect runs of "obj.ox = obj.ox + 1" by an effect with 10 number
// items (instance, variables, prelude, load, call, write-back) take at most 1.5x
// the time of a bare LuaJIT loop of luaL_loadstring + lua_pcall of the same full
// chunk (prelude and script) in the same run, on one thread.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/ScriptStage.h"
#include "bench/Timing.h"
#include "effect/item/EffectItemNumber.h"
#include "script/LuaCurrent.h"
#include "script/ScriptPluginInstance.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kRuns = 10000;
constexpr double kGoal = 1.5;
const std::string kScript = "obj.ox = obj.ox + 1";

}  // namespace

int main()
{
    BenchScript::Stage stage;
    auto& engine = stage.engine;
    auto& effect = stage.effect;
    auto& context = stage.context;
    for (int i = 0; i < 10; ++i) {
        effect->scriptItems["@local v" + std::to_string(i)] =
            std::make_unique<Effect::EffectItemNumber>(effect->items, L"v", i * 0.5, -100.0, 100.0, 0.01);
    }

    // One run first: the library, the pooled state and the prelude exist before timing.
    engine->createEffectInstance(*effect, context)->executeEffect(kScript);
    const std::string chunk = Script::variablePrelude() + kScript;

    Clock::time_point start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        engine->createEffectInstance(*effect, context)->executeEffect(kScript);
    }
    const double ours = seconds(start);

    // The bare loop: the same library through its own binding and a state with an obj table.
    Plugin::LuaModule lua;
    lua.loadModule(BenchScript::kLuaJit);
    Lua::lua_State* state = lua.luaL_newstate();
    lua.luaL_openlibs(state);
    lua.lua_createtable(state, 0, 0);
    lua.lua_pushnumber(state, 0);
    lua.lua_setfield(state, -2, "ox");
    lua.lua_setfield(state, LUA_GLOBALSINDEX, "obj");
    start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        lua.lua_settop(state, 0);
        if (lua.luaL_loadstring(state, chunk.c_str()) != 0 || lua.lua_pcall(state, 0, 0, 0) != 0) {
            std::printf("bare run failed: %s\n", lua.toString(state, -1));
            return 2;
        }
    }
    const double bare = seconds(start);
    lua.lua_close(state);
    lua.freeModule();

    const double ratio = ours / bare;
    const bool met = ratio <= kGoal;
    std::printf("effect runs %7.3f s   bare loop %7.3f s   %5.2fx (goal %.1fx)   %s\n", ours, bare, ratio, kGoal,
                met ? "ok" : "GOAL MISSED");
    std::printf("x moved to %.0f\n", context.view.position[0]);
    return met ? 0 : 1;
}
