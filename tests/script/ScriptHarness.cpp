/*
 * Runs Lua snippets on a chosen engine with a small scene, object and effect behind them. Both
 * constructors end in setUp, which ties the engine to the effect and fills the shared context; the
 * run methods then make a fresh instance for each text over that context. An exception from a run
 * becomes a failed Result instead of leaving the harness.
 */
#include "ScriptHarness.h"

#include "effect/item/EffectItemNumber.h"
#include "effect/script/ScriptMovement.h"
#include "script/ScriptPluginInstance.h"

ScriptHarness::ScriptHarness(bool luaJit)
{
    if (luaJit) {
        engine = std::make_shared<Plugin::LuaJitScript>(lock);
        engine->tag = "luaJIT";
        engine->name = L"LuaJIT2.1";
        engine->libraryFile = L"libluajit-5.1.so.2";
    } else {
        engine = std::make_shared<Plugin::LuaScript>(lock);
        engine->tag = "lua";
        engine->name = L"Lua5.1.4";
        engine->libraryFile = L"liblua5.1.so.0";
    }
    setUp();
}

ScriptHarness::ScriptHarness(std::shared_ptr<Plugin::LuaBase> engine) : engine(std::move(engine))
{
    setUp();
}

void ScriptHarness::setUp()
{
    scene.width = 320;
    scene.height = 240;
    object = std::make_shared<Edit::Object>(0, 0, 99);
    effect = std::make_shared<HarnessScript>();
    // The engine must be chosen before this point: setUp hands over the pointer once, so one
    // assigned later would not reach the effect.
    effect->getScriptResource()->engine = engine;
    effect->getScriptResource()->folder = L"/scripts";
    object->effects.list.push_back(effect);
    context.scene = &scene;
    context.object = object;
    context.layer = 0;
    context.frame = 10;
    context.time = 10.0;
}

ScriptHarness::Result ScriptHarness::runEffect(const std::string& text)
{
    return runEffect(*effect, text);
}

ScriptHarness::Result ScriptHarness::runEffect(Effect::EffectBase& runner, const std::string& text)
{
    Result result;
    try {
        // Creation sits inside the try as well, so a failure to make the instance is reported like
        // a failing script.
        auto instance = engine->createEffectInstance(runner, context);
        instance->executeEffect(text);
    } catch (const std::exception& e) {
        result.failed = true;
        result.error = e.what();
    }
    return result;
}

ScriptHarness::Result ScriptHarness::runMovement(const std::string& text)
{
    Result result;
    Effect::ScriptMovement movement(L"movement");
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"X", 0.0, -1000.0, 1000.0, 0.1);
    try {
        auto instance = engine->createMovementInstance(movement, item, context.sectionTime, context);
        result.value = instance->executeMovement(text);
    } catch (const std::exception& e) {
        result.failed = true;
        result.error = e.what();
    }
    return result;
}

std::vector<std::string> ScriptHarness::scriptLines() const
{
    std::vector<std::string> lines;
    for (const auto& line : log.snapshot()) {
        // Types are compared by address, so only lines logged with this very type object count.
        if (line.type == &System::Log::SCRIPT) {
            lines.push_back(line.message);
        }
    }
    return lines;
}
