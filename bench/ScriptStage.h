#pragma once

// What the script benchmarks run a script in: the LuaJIT engine, a script effect on an object of
// a scene, and the render context of that object.

#include <memory>

#include "effect/script/ScriptEffect.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaBase.h"
#include "script/ScriptLock.h"

namespace BenchScript {

constexpr const wchar_t* kLuaJit = L"libluajit-5.1.so.2";

class BenchEffect final : public Effect::ScriptEffect {
public:
    BenchEffect()
        : ScriptEffect(std::make_shared<Effect::ScriptResource>(L"bench"), Effect::EffectKind::Filter,
                       Effect::EffectMedia::Video, L"")
    {
    }
    std::shared_ptr<Effect::EffectBase> create() override { return std::make_shared<BenchEffect>(); }
};

struct Stage {
    Stage()
    {
        engine->libraryFile = kLuaJit;
        effect->getScriptResource()->engine = engine;
        object->effects.list.push_back(effect);
        context.scene = &scene;
        context.object = object;
    }

    Plugin::ScriptLock lock;
    std::shared_ptr<Plugin::LuaJitScript> engine = std::make_shared<Plugin::LuaJitScript>(lock);
    Edit::Scene scene{0, 0};
    std::shared_ptr<BenchEffect> effect = std::make_shared<BenchEffect>();
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 99);
    Render::RenderVideoTargetObject context;
};

}  // namespace BenchScript
