// Goal: 10,000 values of a movement script "return obj.getpoint(0) + 1" (fresh
// instance, load, call, result) take at most 2x the time of a bare LuaJIT loop of
// luaL_loadstring + lua_pcall of the same text, in a state whose global obj table
// holds a trivial C getpoint returning 0, in the same run, on one thread.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/Timing.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptMovement.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "script/EffectScriptRun.h"
#include "script/LuaBase.h"
#include "script/ScriptLock.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kRuns = 10000;
constexpr double kGoal = 2.0;
const std::string kScript = "return obj.getpoint(0) + 1";

Plugin::LuaModule* bare = nullptr;

int zeroPoint(Lua::lua_State* state)
{
    bare->lua_pushnumber(state, 0);
    return 1;
}

}  // namespace

int main()
{
    Effect::effectHooks().runMovementScript = &Plugin::runMovementScript;
    Plugin::ScriptLock lock;
    auto engine = std::make_shared<Plugin::LuaJitScript>(lock);
    engine->libraryFile = L"libluajit-5.1.so.2";
    Edit::Scene scene(0, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    auto object = std::make_shared<Edit::Object>(0, 0, 99);
    Render::RenderVideoTargetObject context;
    context.scene = &scene;
    context.object = object;
    context.frame = 10;
    context.time = 10;
    context.updateSectionTime();
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"X", 5.0, -100.0, 100.0, 0.1);
    Effect::ScriptMovement movement(L"bench");
    movement.engine = engine;
    movement.scriptText = kScript;

    // One value first: the library and the pooled state exist before timing.
    double sum = movement.getValue(item, context.sectionTime, context);
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        sum += movement.getValue(item, context.sectionTime, context);
    }
    const double ours = seconds(start);

    Plugin::LuaModule lua;
    lua.loadModule(L"libluajit-5.1.so.2");
    bare = &lua;
    Lua::lua_State* state = lua.luaL_newstate();
    lua.luaL_openlibs(state);
    lua.lua_createtable(state, 0, 0);
    lua.lua_pushcclosure(state, &zeroPoint, 0);
    lua.lua_setfield(state, -2, "getpoint");
    lua.lua_setfield(state, LUA_GLOBALSINDEX, "obj");
    double bareSum = 0.0;
    start = Clock::now();
    for (int i = 0; i < kRuns; ++i) {
        lua.lua_settop(state, 0);
        if (lua.luaL_loadstring(state, kScript.c_str()) != 0 || lua.lua_pcall(state, 0, 1, 0) != 0) {
            std::printf("bare run failed: %s\n", lua.toString(state, -1));
            return 2;
        }
        bareSum += lua.lua_tonumber(state, -1);
    }
    const double bareTime = seconds(start);
    lua.lua_close(state);
    lua.freeModule();

    const double ratio = ours / bareTime;
    const bool met = ratio <= kGoal;
    std::printf("movement values %7.3f s   bare loop %7.3f s   %5.2fx (goal %.1fx)   %s\n", ours, bareTime, ratio,
                kGoal, met ? "ok" : "GOAL MISSED");
    std::printf("sums %.1f %.1f\n", sum, bareSum);
    return met ? 0 : 1;
}
