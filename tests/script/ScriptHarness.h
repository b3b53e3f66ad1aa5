#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "effect/EffectHooks.h"
#include "effect/script/ScriptEffect.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaBase.h"
#include "script/ScriptLock.h"

// A script effect of the tests: its items are whatever a case puts in scriptItems.
class HarnessScript final : public Effect::ScriptEffect {
public:
    explicit HarnessScript(const wchar_t* name = L"harness")
        : ScriptEffect(std::make_shared<Effect::ScriptResource>(name), Effect::EffectKind::Filter,
                       Effect::EffectMedia::Video, L"アニメーション効果")
    {
    }
    std::shared_ptr<Effect::EffectBase> create() override { return std::make_shared<HarnessScript>(); }
};

// One engine, one scene of 320 × 240 at 30 fps and one object on layer 1 from
// frame 0 to 99, at frame 10, running snippets as effect or movement runs.
class ScriptHarness {
public:
    struct Result {
        bool failed = false;
        std::string error;
        double value = 0.0;
    };

    explicit ScriptHarness(bool luaJit = true);
    // Runs with the given engine (one of a script service, whose lock it uses).
    explicit ScriptHarness(std::shared_ptr<Plugin::LuaBase> engine);

    // An effect run of the text over the context; the context's placement shows the write-back.
    Result runEffect(const std::string& text);
    Result runEffect(Effect::EffectBase& effect, const std::string& text);
    // A movement run; value is its result.
    Result runMovement(const std::string& text);
    // The harness's engine as the default one (that of "スクリプト制御" and text blocks) while it lives.
    struct DefaultEngine {
        explicit DefaultEngine(ScriptHarness& h)
        {
            Effect::effectHooks().defaultScriptEngine = [&h]() -> std::shared_ptr<Plugin::ScriptPlugin> {
                return h.engine;
            };
        }
        System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    };

    // The text of each SCRIPT line logged so far.
    std::vector<std::string> scriptLines() const;

    Plugin::ScriptLock lock;
    void setUp();
    std::shared_ptr<Plugin::LuaBase> engine;
    Edit::Scene scene{0, 0};
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<HarnessScript> effect;
    Render::RenderVideoTargetObject context;
    LogCapture log;
};
