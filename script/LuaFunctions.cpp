#include "script/LuaFunctions.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "script/LuaCurrent.h"
#include "script/ScriptBudget.h"

namespace Script {

namespace {

// Calls of published functions under way on this thread. Each that calls Lua again holds a
// C frame of the program's beneath the Lua it runs, and the run time counts none of them.
thread_local int publishedDepth = 0;

// One published call counted while it runs; past the limit it is refused as Lua 5.1 refuses
// its own C calls past LUAI_MAXCCALLS. LuaJIT alone is counted: it unwinds a Lua error through
// the body, so every count ends, while Lua 5.1 jumps over the body and counts these calls itself.
class PublishedCall {
public:
    PublishedCall() : counted(lua().luaJIT_setmode != nullptr)
    {
        if (!counted) {
            return;
        }
        if (publishedDepth >= kMaxPublishedDepth) {
            throw std::runtime_error("C stack overflow");
        }
        ++publishedDepth;
    }
    ~PublishedCall()
    {
        if (counted) {
            --publishedDepth;
        }
    }
    PublishedCall(const PublishedCall&) = delete;
    PublishedCall& operator=(const PublishedCall&) = delete;

private:
    bool counted;
};

}  // namespace

int runBody(Body body, Lua::lua_State* state, char (&error)[kErrorTextSize])
{
    try {
        const PublishedCall call;
        // The count hook sees only Lua's own instructions: a loop of calls into the
        // program, or one long call, is bounded here.
        RunBudget::checkCall();
        const int results = body(state);
        RunBudget::checkCall();
        return results;
    } catch (const LuaError& e) {
        std::snprintf(error, sizeof error, "%s", e.what());
        return -2;
    } catch (const std::exception& e) {
        std::snprintf(error, sizeof error, "%s", e.what());
    }
    return -1;
}

void callBack(Lua::lua_State* state, int arguments, int results)
{
    const Plugin::LuaModule& l = lua();
    if (l.lua_pcall(state, arguments, results, 0) != 0) {
        const char* message = l.toString(state, -1);
        std::string error = message != nullptr ? message : "";
        l.pop(state);
        throw LuaError(error);
    }
}

int raiseError(Lua::lua_State* state, const char* error, int results)
{
    const Plugin::LuaModule& l = lua();
    if (results == -2) {
        l.lua_pushstring(state, error);
        return l.lua_error(state);
    }
    return l.luaL_error(state, "%s", error);
}

FunctionTable::FunctionTable() : rows{luaL_Reg{nullptr, nullptr}} {}

void FunctionTable::add(const char* name, lua_CFunction function)
{
    if (find(name) != nullptr) {
        return;
    }
    rows.insert(rows.end() - 1, luaL_Reg{name, function});
}

lua_CFunction FunctionTable::find(const std::string& name) const
{
    for (std::size_t i = 0; i < size(); ++i) {
        if (name == rows[i].name) {
            return rows[i].func;
        }
    }
    return nullptr;
}

const PublishedFunctions& publishedFunctions()
{
    static const PublishedFunctions functions = [] {
        PublishedFunctions built;
        registerCoreFunctions(built.global, built.object);
        return built;
    }();
    return functions;
}

void registerFunctions(const Plugin::LuaModule& lua, Lua::lua_State* state)
{
    const PublishedFunctions& functions = publishedFunctions();
    lua.luaL_register(state, "_G", functions.global.data());
    lua.luaL_register(state, "obj", functions.object.data());
}

const char* typeName(Lua::lua_State* state, int index)
{
    static constexpr const char* kNames[] = {"nil", "boolean", "userdata", "number", "string",
                                             "table", "function", "userdata", "thread", "proto", "upval"};
    const int type = lua().lua_type(state, index);
    if (type < 0 || type >= static_cast<int>(std::size(kNames))) {
        return "no value";
    }
    return kNames[type];
}

namespace {

[[noreturn]] void badArgument(Lua::lua_State* state, int index, const char* expected)
{
    char text[128];
    std::snprintf(text, sizeof text, "bad argument #%d (%s expected, got %s)", index, expected,
                  typeName(state, index));
    throw std::runtime_error(text);
}

}  // namespace

double checkNumber(Lua::lua_State* state, int index)
{
    const Plugin::LuaModule& l = lua();
    if (!l.lua_isnumber(state, index)) {
        badArgument(state, index, "number");
    }
    return l.lua_tonumber(state, index);
}

std::int64_t checkInteger(Lua::lua_State* state, int index)
{
    const Plugin::LuaModule& l = lua();
    if (!l.lua_isnumber(state, index)) {
        badArgument(state, index, "number");
    }
    return l.lua_tointeger(state, index);
}

std::string checkString(Lua::lua_State* state, int index)
{
    const Plugin::LuaModule& l = lua();
    if (!l.lua_isstring(state, index)) {
        badArgument(state, index, "string");
    }
    std::size_t length = 0;
    const char* text = l.lua_tolstring(state, index, &length);
    return std::string(text, length);
}

double optNumber(Lua::lua_State* state, int index, double value)
{
    if (lua().lua_type(state, index) <= LUA_TNIL) {
        return value;
    }
    return checkNumber(state, index);
}

}  // namespace Script
