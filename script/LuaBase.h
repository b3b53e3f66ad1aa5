#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "script/LuaModule.h"
#include "script/ScriptPlugin.h"

namespace Plugin {

class ScriptLock;
}

namespace Script {
class StateMeter;
}

namespace Plugin {

// A Lua engine: its library binding, up to four pooled states for nested runs
// and one bare state for expressions. Every state operation runs under the
// script lock.
class LuaBase : public ScriptPlugin, public LuaModule {
public:
    static constexpr std::int32_t kMaxDepth = 4;

    explicit LuaBase(ScriptLock& lock);
    ~LuaBase() override;

    std::unique_ptr<ScriptPluginInstance> createMovementInstance(const Effect::ScriptMovement& movement,
                                                                 const Effect::EffectItemNumber& item,
                                                                 const Render::SectionTime& time,
                                                                 Render::RenderVideoTargetObject& context) override;
    std::unique_ptr<ScriptPluginInstance> createEffectInstance(Effect::EffectBase& effect,
                                                               Render::RenderVideoTargetObject& context) override;
    double executeScript(const std::string& text) override;

    // The next pooled state; depth grows by one. The caller holds the script lock.
    Lua::lua_State* createLuaState();
    // Gives the innermost pooled state back.
    void releaseLuaState();
    // A fresh state with only base, table, string and math, owned by the caller,
    // who gives it back with releaseLuaStateRestricted. It counts towards the
    // nesting limit as a pooled state does.
    Lua::lua_State* createLuaStateRestricted();
    void releaseLuaStateRestricted(Lua::lua_State* state);
    void closeLuaState(Lua::lua_State* state);
    // What a state of this engine holds, for the budget of a run in it.
    Script::StateMeter& getMeter(Lua::lua_State* state) const;

    std::int32_t getDepth() const { return depth; }
    std::size_t getPoolSize() const { return pool.size(); }
    ScriptLock& getLock() const { return lock; }

    // The package search texts of a script folder, made once for the last folder asked.
    struct PackagePaths {
        std::wstring folder;
        std::string path;
        std::string cpath;
    };
    const PackagePaths& getPackagePaths(const std::wstring& folder);

private:
    // Loads the library and makes a state whose memory is metered.
    Lua::lua_State* newState(const char* place);
    // Turns LuaJIT's compiler off and drops what it compiled; before every run in a pooled state.
    void interpretOnly(Lua::lua_State* state) const;
    // Takes from a pooled state's scripts every road to turning the compiler on again.
    void lockCompiler(Lua::lua_State* state) const;
    // Puts the message handlers that xpcall is given under the run's bounds.
    void boundHandlers(Lua::lua_State* state) const;

    ScriptLock& lock;
    // A state's meter, and the allocator the state had before the meter took its place.
    struct Metered {
        std::unique_ptr<Script::StateMeter> meter;
        lua_Alloc allocator = nullptr;
        void* allocatorData = nullptr;
    };
    std::unordered_map<Lua::lua_State*, Metered> meters;
    std::vector<Lua::lua_State*> pool;
    std::int32_t depth = 0;
    // Restricted states in use.
    std::int32_t restrictedDepth = 0;
    Lua::lua_State* immediate = nullptr;
    PackagePaths packagePaths;
    bool packagePathsMade = false;
};

// Lua 5.1.4.
class LuaScript final : public LuaBase {
public:
    using LuaBase::LuaBase;
};

// LuaJIT 2.1, the default engine.
class LuaJitScript final : public LuaBase {
public:
    using LuaBase::LuaBase;
};

}  // namespace Plugin
