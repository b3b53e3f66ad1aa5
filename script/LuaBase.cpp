#include "script/LuaBase.h"

#include <mutex>

#include <luajit.h>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/Library.h"
#include "script/LuaFunctions.h"
#include "script/LuaCurrent.h"
#include "script/LuaInstance.h"
#include "script/ScriptBudget.h"
#include "script/ScriptLock.h"
#include "script/ScriptPattern.h"
#include "script/ScriptTable.h"

namespace Plugin {

namespace {

// The restricted state runs project text: it loads only text given as a string,
// never a file, a reader function or a precompiled chunk.
constexpr char kEscape = 0x1B;

// load(text [, name]) and loadstring(text [, name]); upvalue 1 is the original loadstring.
int textLoad(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    if (lua.lua_type(state, 1) != LUA_TSTRING) {
        lua.lua_pushnil(state);
        lua.lua_pushstring(state, "only text can be loaded");
        return 2;
    }
    const char* text = lua.lua_tolstring(state, 1, nullptr);
    if (text[0] == kEscape) {
        lua.lua_pushnil(state);
        lua.lua_pushstring(state, "binary chunks are not allowed");
        return 2;
    }
    lua.lua_settop(state, 2);
    lua.lua_pushvalue(state, lua_upvalueindex(1));
    lua.lua_pushvalue(state, 1);
    lua.lua_pushvalue(state, 2);
    lua.lua_call(state, 2, LUA_MULTRET);
    return lua.lua_gettop(state) - 2;
}

// A message handler of xpcall runs where the error was raised, before the stack
// unwinds. When that is the count hook, both run times call it with their hooks
// off, so a handler that never ends would hold the thread past every bound: a
// run past its bound gets its message back unhandled. Upvalue 1 is the script's handler.
int boundedHandler(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    lua.lua_settop(state, 1);
    if (Script::RunBudget::crossed()) {
        return 1;
    }
    lua.lua_pushvalue(state, lua_upvalueindex(1));
    lua.lua_pushvalue(state, 1);
    lua.lua_call(state, 1, 1);
    return 1;
}

// The handler as given when it is no function (xpcall reports that itself), else under boundedHandler.
int guardHandler(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    lua.lua_settop(state, 1);
    if (lua.lua_type(state, 1) == LUA_TFUNCTION) {
        lua.lua_pushcclosure(state, &boundedHandler, 1);
    }
    return 1;
}

// What jit.on and jit.attach do in a pooled state: nothing. Compiled code never reaches the
// count hook, and LuaJIT calls the handlers of jit.attach with its hooks off.
int leaveCompilerOff(Lua::lua_State*)
{
    return 0;
}

// With the two characters require puts before each searcher's text.
constexpr char kRunTimeRefused[] = "\n\tthe script run time's own library cannot be loaded as a module";

// A C loader of the package library (upvalue 1) behind a check: what it finds in the run
// time's own library is refused, as calling luaopen_jit again turns the compiler on.
// Upvalue 2 is true for package.loadlib, which fails as it does, false for a searcher of
// require, which fails with the text require adds to its own.
int loadOutsideRunTime(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    // A file and a function name, or a module name: no loader reads more.
    constexpr int arguments = 2;
    lua.lua_settop(state, arguments);
    lua.lua_pushvalue(state, lua_upvalueindex(1));
    for (int i = 1; i <= arguments; ++i) {
        lua.lua_pushvalue(state, i);
    }
    lua.lua_call(state, arguments, LUA_MULTRET);
    const lua_CFunction found = lua.lua_tocfunction(state, arguments + 1);
    if (found == nullptr || !Platform::Os::sameLibrary(reinterpret_cast<const void*>(found),
                                                       reinterpret_cast<const void*>(lua.lua_pcall))) {
        return lua.lua_gettop(state) - arguments;
    }
    lua.lua_settop(state, arguments);
    if (lua.lua_toboolean(state, lua_upvalueindex(2)) != 0) {
        lua.lua_pushnil(state);
        lua.lua_pushstring(state, kRunTimeRefused + 2);
        lua.lua_pushstring(state, "init");
        return 3;
    }
    lua.lua_pushstring(state, kRunTimeRefused);
    return 1;
}

// Made of Lua, not C, so that LuaJIT still yields across it as across its own xpcall.
constexpr char kBoundedXpcall[] = "local xpcall, guard = ... "
                                  "return function(f, handler, ...) return xpcall(f, guard(handler), ...) end";

}  // namespace

LuaBase::LuaBase(ScriptLock& lock) : lock(lock) {}

LuaBase::~LuaBase()
{
    if (loaded()) {
        for (Lua::lua_State* state : pool) {
            closeLuaState(state);
        }
        if (immediate != nullptr) {
            closeLuaState(immediate);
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

const LuaBase::PackagePaths& LuaBase::getPackagePaths(const std::wstring& folder)
{
    if (!packagePathsMade || packagePaths.folder != folder) {
        const std::string narrow = System::toNarrowAnsi(folder);
        packagePaths = PackagePaths{folder, narrow + "/?.lua", narrow + "/?.so"};
        packagePathsMade = true;
    }
    return packagePaths;
}

Lua::lua_State* LuaBase::createLuaState()
{
    static constexpr const char* kPlace = "Plugin::LuaBase::createLuaState";
    if (depth + restrictedDepth >= kMaxDepth) {
        throw System::makeException(kPlace, "lua recursive call limit exceeded.");
    }
    if (depth < static_cast<std::int32_t>(pool.size())) {
        // A native module may have turned the compiler on since the last run.
        interpretOnly(pool[depth]);
        return pool[depth++];
    }
    Lua::lua_State* state = newState(kPlace);
    luaL_openlibs(state);
    interpretOnly(state);
    lockCompiler(state);
    Script::Pattern::install(*this, state);
    Script::Table::install(*this, state);
    boundHandlers(state);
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

Lua::lua_State* LuaBase::newState(const char* place)
{
    loadModule(libraryFile);
    Lua::lua_State* state = luaL_newstate();
    if (state == nullptr) {
        throw System::makeException(place, "luaL_newstate() failed.");
    }
    Metered metered;
    metered.allocator = lua_getallocf(state, &metered.allocatorData);
    metered.meter = std::make_unique<Script::StateMeter>(*this, state);
    meters.emplace(state, std::move(metered));
    return state;
}

void LuaBase::interpretOnly(Lua::lua_State* state) const
{
    // Compiled loops never reach the count hook: LuaJIT runs every state in its
    // interpreter. Opening LuaJIT's own library turns the compiler on again, and
    // code compiled meanwhile would still run, so it goes too.
    if (luaJIT_setmode != nullptr) {
        luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
    }
}

void LuaBase::lockCompiler(Lua::lua_State* state) const
{
    if (luaJIT_setmode == nullptr) {
        return;
    }
    const int top = lua_gettop(state);
    // The library's table, whichever name a script reaches it by (jit, require, package.loaded).
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(state, -1, "jit");
    if (lua_type(state, -1) == LUA_TTABLE) {
        for (const char* name : {"on", "attach"}) {
            lua_pushcclosure(state, &leaveCompilerOff, 0);
            lua_setfield(state, -2, name);
        }
    }
    lua_settop(state, top);
    lua_getfield(state, LUA_GLOBALSINDEX, "package");
    if (lua_type(state, -1) == LUA_TTABLE) {
        lua_getfield(state, -1, "loadlib");
        lua_pushboolean(state, 1);
        lua_pushcclosure(state, &loadOutsideRunTime, 2);
        lua_setfield(state, -2, "loadlib");
        // The searchers of C modules: by the module's own file and by its root's.
        lua_getfield(state, -1, "loaders");
        if (lua_type(state, -1) == LUA_TTABLE) {
            for (const int searcher : {3, 4}) {
                lua_rawgeti(state, -1, searcher);
                if (lua_type(state, -1) != LUA_TFUNCTION) {
                    pop(state);
                    continue;
                }
                lua_pushboolean(state, 0);
                lua_pushcclosure(state, &loadOutsideRunTime, 2);
                lua_rawseti(state, -2, searcher);
            }
        }
    }
    lua_settop(state, top);
}

void LuaBase::boundHandlers(Lua::lua_State* state) const
{
    if (luaL_loadstring(state, kBoundedXpcall) != 0) {
        pop(state);
        return;
    }
    lua_getfield(state, LUA_GLOBALSINDEX, "xpcall");
    lua_pushcclosure(state, &guardHandler, 0);
    if (lua_pcall(state, 2, 1, 0) != 0) {
        pop(state);
        return;
    }
    lua_setfield(state, LUA_GLOBALSINDEX, "xpcall");
}

void LuaBase::closeLuaState(Lua::lua_State* state)
{
    // LuaJIT gives its memory arena back only when the state closes with its own allocator:
    // closed behind the meter, each state left its mapped memory behind.
    const auto found = meters.find(state);
    if (found != meters.end()) {
        lua_setallocf(state, found->second.allocator, found->second.allocatorData);
    }
    lua_close(state);
    meters.erase(state);
}

Script::StateMeter& LuaBase::getMeter(Lua::lua_State* state) const
{
    return *meters.at(state).meter;
}

Lua::lua_State* LuaBase::createLuaStateRestricted()
{
    static constexpr const char* kPlace = "Plugin::LuaBase::createLuaStateRestricted";
    // Each restricted run has a state of its own, so the pool's length does not bound
    // them: a project text that loads its own layer would nest until the stack ends.
    if (depth + restrictedDepth >= kMaxDepth) {
        throw System::makeException(kPlace, "lua recursive call limit exceeded.");
    }
    Lua::lua_State* state = newState(kPlace);
    const struct {
        lua_CFunction open;
        const char* name;
    } libraries[] = {{luaopen_base, ""}, {luaopen_table, "table"}, {luaopen_string, "string"}, {luaopen_math, "math"}};
    for (const auto& library : libraries) {
        lua_pushcclosure(state, library.open, 0);
        lua_pushstring(state, library.name);
        lua_call(state, 1, 0);
    }
    interpretOnly(state);
    Script::Pattern::install(*this, state);
    Script::Table::install(*this, state);
    boundHandlers(state);
    // Files stay out of reach: dofile and loadfile go, load takes text only. newproxy
    // goes too: it makes the only userdata a script can give a finaliser, and finalisers
    // run with the count hook off, at any allocation and when the state closes.
    for (const char* name : {"dofile", "loadfile", "newproxy"}) {
        lua_pushnil(state);
        lua_setfield(state, LUA_GLOBALSINDEX, name);
    }
    for (const char* name : {"load", "loadstring"}) {
        lua_getfield(state, LUA_GLOBALSINDEX, "loadstring");
        lua_pushcclosure(state, &textLoad, 1);
        lua_setfield(state, LUA_GLOBALSINDEX, name);
    }
    Script::registerFunctions(*this, state);
    lua_settop(state, 0);
    ++restrictedDepth;
    return state;
}

void LuaBase::releaseLuaStateRestricted(Lua::lua_State* state)
{
    closeLuaState(state);
    if (restrictedDepth > 0) {
        --restrictedDepth;
    }
}

double LuaBase::executeScript(const std::string& text)
{
    std::lock_guard guard(lock);
    if (immediate == nullptr) {
        immediate = newState("Plugin::LuaBase::getImmediateLuaState");
        interpretOnly(immediate);
    }
    lua_settop(immediate, 0);
    if (luaL_loadstring(immediate, text.c_str()) != 0) {
        pop(immediate);
        throw std::runtime_error("loadstring failed");
    }
    Lua::lua_State* state = immediate;
    const Script::RunBudget budget(*this, state, getMeter(state));
    const int result = System::guardedCall([this, state] { return lua_pcall(state, 0, 1, 0); }, "pcall",
                                           "Plugin::LuaBase::executeScript");
    if (result != 0) {
        pop(immediate);
        throw std::runtime_error("pcall failed");
    }
    return lua_tonumber(immediate, 1);
}

}  // namespace Plugin
