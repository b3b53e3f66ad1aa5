#include "script/LuaBase.h"

#include <fstream>
#include <mutex>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "script/LuaFunctions.h"
#include "script/LuaCurrent.h"
#include "script/LuaInstance.h"
#include "script/ScriptLock.h"

namespace Plugin {

namespace {

constexpr char kEscape = 0x1B;
constexpr const char* kBinaryRefused = "binary chunks are not allowed";

// The restricted state runs project text: precompiled chunks would escape it,
// so its loaders accept source text only.
bool binaryFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    int c = file.get();
    if (c == '#') {
        while (c != EOF && c != '\n') {
            c = file.get();
        }
        c = file.get();
    }
    return c == kEscape;
}

int refuse(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    lua.lua_pushnil(state);
    lua.lua_pushstring(state, kBinaryRefused);
    return 2;
}

// Calls the original loader (upvalue 1) with all the arguments.
int forward(Lua::lua_State* state, int results)
{
    const LuaModule& lua = Script::lua();
    const int arguments = lua.lua_gettop(state);
    lua.lua_pushvalue(state, lua_upvalueindex(1));
    for (int i = 1; i <= arguments; ++i) {
        lua.lua_pushvalue(state, i);
    }
    lua.lua_call(state, arguments, results);
    return lua.lua_gettop(state) - arguments;
}

int textLoadstring(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    const char* text = lua.lua_type(state, 1) == LUA_TSTRING ? lua.lua_tolstring(state, 1, nullptr) : nullptr;
    if (text != nullptr && text[0] == kEscape) {
        return refuse(state);
    }
    return forward(state, LUA_MULTRET);
}

// load(reader [, name]): the pieces are gathered and joined first, so that the
// first byte can be seen; the text then goes to the original loadstring (upvalue 2).
int textLoad(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    if (lua.lua_type(state, 1) != LUA_TFUNCTION) {
        // LuaJIT's load also takes the text itself.
        return textLoadstring(state);
    }
    lua.lua_settop(state, 2);
    lua.lua_createtable(state, 0, 0);
    for (int count = 1;; ++count) {
        lua.lua_pushvalue(state, 1);
        lua.lua_call(state, 0, 1);
        if (lua.lua_type(state, -1) != LUA_TSTRING || lua.lua_objlen(state, -1) == 0) {
            lua.lua_settop(state, -2);
            break;
        }
        lua.lua_rawseti(state, 3, count);
    }
    lua.lua_getfield(state, LUA_GLOBALSINDEX, "table");
    lua.lua_getfield(state, -1, "concat");
    lua.lua_pushvalue(state, 3);
    lua.lua_call(state, 1, 1);
    const char* text = lua.lua_tolstring(state, -1, nullptr);
    if (text != nullptr && text[0] == kEscape) {
        return refuse(state);
    }
    lua.lua_pushvalue(state, lua_upvalueindex(2));
    lua.lua_pushvalue(state, -2);
    if (lua.lua_type(state, 2) == LUA_TSTRING) {
        lua.lua_pushvalue(state, 2);
    } else {
        lua.lua_pushstring(state, "=(load)");
    }
    const int before = lua.lua_gettop(state) - 3;
    lua.lua_call(state, 2, LUA_MULTRET);
    return lua.lua_gettop(state) - before;
}

int textLoadfile(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    const char* path = lua.lua_type(state, 1) == LUA_TSTRING ? lua.lua_tolstring(state, 1, nullptr) : nullptr;
    if (path != nullptr && binaryFile(path)) {
        return refuse(state);
    }
    return forward(state, LUA_MULTRET);
}

int textDofile(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    const char* path = lua.lua_type(state, 1) == LUA_TSTRING ? lua.lua_tolstring(state, 1, nullptr) : nullptr;
    if (path != nullptr && binaryFile(path)) {
        return lua.luaL_error(state, "%s", kBinaryRefused);
    }
    return forward(state, LUA_MULTRET);
}

}  // namespace

LuaBase::LuaBase(ScriptLock& lock) : lock(lock) {}

LuaBase::~LuaBase()
{
    if (loaded()) {
        for (Lua::lua_State* state : pool) {
            lua_close(state);
        }
        if (immediate != nullptr) {
            lua_close(immediate);
        }
    }
    pool.clear();
    depth = 0;
    immediate = nullptr;
    // A destructor must not raise: a failed release is logged.
    try {
        freeModule();
    } catch (const std::exception& e) {
        System::Log::warn("Plugin::LuaBase::~LuaBase", "%s", e.what());
    }
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createMovementInstance(const Effect::ScriptMovement& movement,
                                                                      const Effect::EffectItemNumber& item,
                                                                      const Render::SectionTime& time,
                                                                      Render::RenderVideoTargetObject& context)
{
    return std::make_unique<LuaInstance>(*this, movement, item, time, context);
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createEffectInstance(Effect::EffectBase& effect,
                                                                    Render::RenderVideoTargetObject& context)
{
    return std::make_unique<LuaInstance>(*this, effect, context);
}

Lua::lua_State* LuaBase::createLuaState()
{
    static constexpr const char* kPlace = "Plugin::LuaBase::createLuaState";
    if (depth < static_cast<std::int32_t>(pool.size())) {
        return pool[depth++];
    }
    if (depth >= kMaxDepth) {
        throw System::makeException(kPlace, "lua recursive call limit exceeded.");
    }
    loadModule(libraryFile);
    Lua::lua_State* state = luaL_newstate();
    if (state == nullptr) {
        throw System::makeException(kPlace, "luaL_newstate() failed.");
    }
    luaL_openlibs(state);
    Script::registerFunctions(*this, state);
    pool.push_back(state);
    ++depth;
    return state;
}

void LuaBase::releaseLuaState()
{
    if (depth > 0) {
        --depth;
    }
}

Lua::lua_State* LuaBase::createLuaStateRestricted()
{
    loadModule(libraryFile);
    Lua::lua_State* state = luaL_newstate();
    if (state == nullptr) {
        throw System::makeException("Plugin::LuaBase::createLuaStateRestricted", "luaL_newstate() failed.");
    }
    const struct {
        lua_CFunction open;
        const char* name;
    } libraries[] = {{luaopen_base, ""}, {luaopen_table, "table"}, {luaopen_string, "string"}, {luaopen_math, "math"}};
    for (const auto& library : libraries) {
        lua_pushcclosure(state, library.open, 0);
        lua_pushstring(state, library.name);
        lua_call(state, 1, 0);
    }
    // Each wrapper keeps the original as upvalue 1; load also keeps loadstring's.
    static constexpr struct {
        const char* name;
        lua_CFunction wrapper;
    } kLoaders[] = {{"load", &textLoad},
                    {"loadstring", &textLoadstring},
                    {"loadfile", &textLoadfile},
                    {"dofile", &textDofile}};
    for (const auto& loader : kLoaders) {
        lua_getfield(state, LUA_GLOBALSINDEX, loader.name);
        int upvalues = 1;
        if (loader.wrapper == &textLoad) {
            lua_getfield(state, LUA_GLOBALSINDEX, "loadstring");
            upvalues = 2;
        }
        lua_pushcclosure(state, loader.wrapper, upvalues);
        lua_setfield(state, LUA_GLOBALSINDEX, loader.name);
    }
    Script::registerFunctions(*this, state);
    lua_settop(state, 0);
    return state;
}

double LuaBase::executeScript(const std::string& text)
{
    std::lock_guard guard(lock);
    if (immediate == nullptr) {
        loadModule(libraryFile);
        immediate = luaL_newstate();
        if (immediate == nullptr) {
            throw System::makeException("Plugin::LuaBase::getImmediateLuaState", "luaL_newstate() failed.");
        }
    }
    lua_settop(immediate, 0);
    if (luaL_loadstring(immediate, text.c_str()) != 0) {
        pop(immediate);
        throw std::runtime_error("loadstring failed");
    }
    Lua::lua_State* state = immediate;
    const int result = System::guardedCall([this, state] { return lua_pcall(state, 0, 1, 0); }, "pcall",
                                           "Plugin::LuaBase::executeScript");
    if (result != 0) {
        pop(immediate);
        throw std::runtime_error("pcall failed");
    }
    return lua_tonumber(immediate, 1);
}

}  // namespace Plugin
