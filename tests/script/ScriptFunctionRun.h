#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "effect/script/ScriptFilter.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaBase.h"
#include "script/LuaInstance.h"
#include "script/ScriptLock.h"
#include "script/ScriptPluginInstance.h"

// Effect runs of snippets on both engines over a small render context: the
// animation script "テスト" on layer 3 (index 2) in an object from frame 10 to 19,
// drawn at frame 12.
class ScriptFunctionRun : public testing::Test {
protected:
    struct Outcome {
        // tostring of the global `result` after the run.
        std::string result;
        // The exception's text when the run failed.
        std::string error;
        std::wstring message;
        bool drawn = false;
    };

    ScriptFunctionRun()
        : jit(makeEngine<Plugin::LuaJitScript>(L"libluajit-5.1.so.2", "luaJIT", L"LuaJIT2.1")),
          plain(makeEngine<Plugin::LuaScript>(L"liblua5.1.so.0", "lua", L"Lua5.1.4")),
          object(std::make_shared<Edit::Object>(2, 10, 19)),
          filter(std::make_shared<Effect::ScriptFilter>(L"テスト"))
    {
        filter->getScriptResource()->folder = L"/scripts/効果";
        object->effects.list.push_back(filter);
        context.scene = &scene;
        context.object = object;
        context.layer = 2;
        context.frame = 12;
        context.time = 12.0;
    }

    Outcome run(Plugin::LuaBase& engine, const std::string& text)
    {
        Outcome outcome;
        std::unique_ptr<Plugin::ScriptPluginInstance> instance = engine.createEffectInstance(*filter, context);
        if (image) {
            instance->image = std::move(image);
        }
        try {
            instance->executeEffect("result = nil " + text);
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
        Lua::lua_State* state = static_cast<Plugin::LuaInstance&>(*instance).getState();
        engine.lua_getfield(state, LUA_GLOBALSINDEX, "tostring");
        engine.lua_getfield(state, LUA_GLOBALSINDEX, "result");
        engine.lua_call(state, 1, 1);
        const char* result = engine.toString(state, -1);
        outcome.result = result != nullptr ? result : "";
        engine.pop(state);
        outcome.message = instance->messageText;
        outcome.drawn = instance->drawn;
        image = std::move(instance->image);
        return outcome;
    }
    // The same on LuaJIT.
    Outcome run(const std::string& text) { return run(*jit, text); }

    // The script's log lines so far, as "TYPE|source|message".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const LogCapture::Line& line : log.snapshot()) {
            if (line.source == "テスト") {
                result.push_back(line.text("|"));
            }
        }
        return result;
    }

    // Both engines, for the tables of cases.
    std::vector<Plugin::LuaBase*> engines() { return {jit.get(), plain.get()}; }

    static bool endsWith(const std::string& text, const std::string& end)
    {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    Plugin::ScriptLock lock;
    // Shared, so a script movement can name them as its engine.
    std::shared_ptr<Plugin::LuaBase> jit;
    std::shared_ptr<Plugin::LuaBase> plain;
    Edit::Scene scene{0, 0};
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::ScriptFilter> filter;
    Render::RenderVideoTargetObject context;
    // The object's image: handed to the next run and taken back after it.
    std::unique_ptr<Media::ResourceBuffer> image;
    LogCapture log;

private:
    template <class Engine>
    std::shared_ptr<Plugin::LuaBase> makeEngine(const wchar_t* library, const char* tag, const wchar_t* name)
    {
        auto engine = std::make_shared<Engine>(lock);
        engine->libraryFile = library;
        engine->tag = tag;
        engine->name = name;
        return engine;
    }
};
