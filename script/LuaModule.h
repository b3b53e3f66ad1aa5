#pragma once

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace Lua {
using lua_State = ::lua_State;
}

namespace Plugin {

// The Lua C interface of one run-time library opened at run time. Nothing links
// a Lua library: every call goes through these pointers, named after the
// exports they hold. The header's macros that expand to exports (lua_pop,
// lua_tostring, ...) must not be used; pop and toString stand in for two.
class LuaModule {
public:
#define QV_LUA_FUNCTION(name) decltype(::name)* name = nullptr;
#include "script/LuaFunctionNames.inc"
#undef QV_LUA_FUNCTION
    // LuaJIT's only: null under Lua 5.1.
    int (*luaJIT_setmode)(Lua::lua_State* state, int index, int mode) = nullptr;

    LuaModule() = default;
    LuaModule(const LuaModule&) = delete;
    LuaModule& operator=(const LuaModule&) = delete;

    // Opens the library by its soname and fills the table; does nothing when one is
    // loaded. Raises "LoadLibrary" or "GetProcAddress", having released the library.
    void loadModule(const std::wstring& fileName);
    // Releases the library; raises "FreeLibrary", keeping the handle, when that fails.
    void freeModule();
    bool loaded() const { return module != nullptr; }

    const char* toString(Lua::lua_State* state, int index) const { return lua_tolstring(state, index, nullptr); }
    void pop(Lua::lua_State* state) const { lua_settop(state, -2); }

private:
    void* module = nullptr;
};

}  // namespace Plugin
