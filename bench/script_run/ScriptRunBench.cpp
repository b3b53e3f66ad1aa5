// Goal: 10,000 effect runs of "obj.ox = obj.ox + 1" by an effect with 10 number
// items (instance, variables, prelude, load, call, write-back) take at most 1.5x
// the time of a bare LuaJIT loop of luaL_loadstring + lua_pcall of the same full
// chunk (prelude and script) in the same run, on one thread.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/Timing.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptEffect.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaBase.h"
#include "script/LuaCurrent.h"
#include "script/ScriptLock.h"
#include "script/ScriptPluginInstance.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kRuns = 10000;
constexpr double kGoal = 1.5;
const std::string kScript = "obj.ox = obj.ox + 1";

class BenchScript final : public Effect::ScriptEffect {
public:
    BenchScript()
        : ScriptEffect(std::make_shared<Effect::ScriptResource>(L"bench"), Effect::EffectKind::Filter,
                       Effect::EffectMedia::Video, L"")
    {
    }
    std::shared_ptr<Effect::EffectBase> create() override { return std::make_shared<BenchScript>(); }
};

}  // namespace

int main()
{
    Plugin::ScriptLock lock;
    auto engine = std::make_shared<Plugin::LuaJitScript>(lock);
    engine->libraryFile = L"libluajit-5.1.so.2";
    Edit::Scene scene(0, 0);
    auto effect = std::make_shared<BenchScript>();
    effect->getScriptResource()->engine = engine;
    for (int i = 0; i < 10; ++i) {
        effect->scriptItems["@local v" + std::to_string(i)] =
            std::make_unique<Effect::EffectItemNumber>(effect->items, L"v", i * 0.5, -100.0, 100.0, 0.01);
    }
    auto object = std::make_shared<Edit::Object>(0, 0, 99);
    object->effects.list.push_back(effect);
    Render::RenderVideoTargetObject context;
    context.scene = &scene;
    context.object = object;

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
    lua.loadModule(L"libluajit-5.1.so.2");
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
