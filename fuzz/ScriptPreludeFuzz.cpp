// Item values entering the variable prelude, run by real LuaJIT. Properties: a
// text item's literal gives back the text (line breaks as LF); a string item's
// literal, whose backslash escapes are Lua's, either fails to compile or yields
// one string and leaves the globals alone.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"

namespace {

Plugin::LuaModule& lua()
{
    static Plugin::LuaModule module;
    module.loadModule(L"libluajit-5.1.so.2");
    return module;
}

Lua::lua_State* newState()
{
    Lua::lua_State* state = lua().luaL_newstate();
    lua().luaopen_base(state);
    return state;
}

int globalCount(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    int count = 0;
    l.lua_pushnil(state);
    while (l.lua_next(state, LUA_GLOBALSINDEX) != 0) {
        l.lua_settop(state, -2);
        ++count;
    }
    return count;
}

std::string lineFeeds(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string value(reinterpret_cast<const char*>(data), size);
    if (value.find('\0') != std::string::npos) {
        return 0;
    }
    const Plugin::LuaModule& l = lua();
    Lua::lua_State* state = newState();

    std::string chunk = "local v=";
    Plugin::appendEscaped(chunk, value);
    chunk += ";return v";
    if (l.luaL_loadstring(state, chunk.c_str()) != 0 || l.lua_pcall(state, 0, 1, 0) != 0) {
        Fuzz::fail("an escaped text compiles and runs", chunk);
    }
    std::size_t length = 0;
    const char* result = l.lua_tolstring(state, -1, &length);
    Fuzz::expectSame("an escaped text reads back", lineFeeds(value), std::string(result ? result : "", length));

    // Code smuggled out of the literal would fail the call, or leave a global behind.
    l.lua_settop(state, 0);
    const int globals = globalCount(state);
    chunk = "local v=";
    Plugin::appendStringValue(chunk, value);
    chunk += ";return v";
    if (l.luaL_loadstring(state, chunk.c_str()) == 0) {
        if (l.lua_pcall(state, 0, 1, 0) != 0 || l.lua_type(state, -1) != LUA_TSTRING) {
            Fuzz::fail("a string value that compiles is one string", chunk);
        }
        l.lua_settop(state, 0);
        if (globalCount(state) != globals) {
            Fuzz::fail("a string value sets no global", chunk);
        }
    }
    l.lua_close(state);
    return 0;
}
