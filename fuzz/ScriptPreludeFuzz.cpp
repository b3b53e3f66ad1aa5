// Parameter values as scripts receive them, against real LuaJIT. Properties: a
// value the host's reader takes is one LuaJIT reads as the same value (so data
// never means something else to the script), and the reader takes no code. Only
// texts the reader took are given to LuaJIT, in a state without any library.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "script/LuaModule.h"
#include "script/ScriptValue.h"

namespace {

Plugin::LuaModule& lua()
{
    static Plugin::LuaModule module;
    module.loadModule(L"libluajit-5.1.so.2");
    return module;
}

bool sameValue(Lua::lua_State* state, int a, int b);

bool sameTable(Lua::lua_State* state, int a, int b)
{
    const Plugin::LuaModule& l = lua();
    // Every field of a is in b with the same value, and b has no more fields.
    int count = 0;
    l.lua_pushnil(state);
    while (l.lua_next(state, a) != 0) {
        ++count;
        const int value = l.lua_gettop(state);
        l.lua_pushvalue(state, value - 1);
        l.lua_gettable(state, b);
        if (!sameValue(state, value, value + 1)) {
            l.lua_settop(state, value - 2);
            return false;
        }
        l.lua_settop(state, value - 1);
    }
    l.lua_pushnil(state);
    while (l.lua_next(state, b) != 0) {
        --count;
        l.lua_settop(state, -2);
    }
    return count == 0;
}

bool sameValue(Lua::lua_State* state, int a, int b)
{
    const Plugin::LuaModule& l = lua();
    const int type = l.lua_type(state, a);
    if (type != l.lua_type(state, b)) {
        return false;
    }
    switch (type) {
    case LUA_TNIL:
        return true;
    case LUA_TBOOLEAN:
        return l.lua_toboolean(state, a) == l.lua_toboolean(state, b);
    case LUA_TNUMBER:
        return l.lua_tonumber(state, a) == l.lua_tonumber(state, b);
    case LUA_TSTRING: {
        std::size_t sizeA = 0;
        std::size_t sizeB = 0;
        const char* textA = l.lua_tolstring(state, a, &sizeA);
        const char* textB = l.lua_tolstring(state, b, &sizeB);
        return std::string(textA, sizeA) == std::string(textB, sizeB);
    }
    case LUA_TTABLE:
        return sameTable(state, a, b);
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = Script::readScriptValue(text);
    if (!value || text.find('\0') != std::string::npos) {
        return 0;
    }
    const Plugin::LuaModule& l = lua();
    Lua::lua_State* state = l.luaL_newstate();
    l.lua_checkstack(state, 64);
    const std::string chunk = "return " + text;
    if (l.luaL_loadstring(state, chunk.c_str()) != 0 || l.lua_pcall(state, 0, 1, 0) != 0) {
        Fuzz::fail("a value the reader takes is one LuaJIT reads", text);
    }
    Script::pushScriptValue(l, state, *value);
    if (!sameValue(state, 1, 2)) {
        Fuzz::fail("LuaJIT reads the value the host pushes", text);
    }
    l.lua_close(state);
    return 0;
}
