#pragma once

// Publishing a C function to scripts
//
// 1. Write its body as `int body(Lua::lua_State* state)`: it reads its arguments
//    and pushes its results through Script::lua(), the binding of the engine that
//    runs the script, and returns the number of results. The run it serves is
//    Script::currentInstance(). Misuse is reported by throwing a standard
//    exception; its text becomes the script's Lua error once the body's frames
//    are gone. Lua's own raising calls (luaL_check*, luaL_error, lua_call) leave
//    the body without unwinding it under Lua 5.1: make them only while the body
//    holds nothing with a destructor, or use Script::checkNumber and its kin,
//    which throw instead. A body calls back into Lua with lua_pcall. No
//    destructor calls Lua: under LuaJIT a Lua error unwinds through the body,
//    and a pop on the way would take its message.
// 2. Publish it under its name with one line in registerCoreFunctions
//    (script/CoreFunctions.cpp) or a registration function of its own group
//    called from publishedFunctions():
//        object.add("rand", &Script::published<randBody>);
//    global.add puts it in the globals "_G", object.add in the table "obj".
// 3. Every pooled and restricted state gets both tables when it is created.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/LuaModule.h"

namespace Script {

using Body = int (*)(Lua::lua_State* state);

constexpr std::size_t kErrorTextSize = 1024;
// Published calls one thread may have under way at once, each calling Lua again: a script
// recursing through them (string.gsub's replacement function, obj.multiobject) fails with
// "C stack overflow" at this depth, which the stack of a render thread holds.
constexpr int kMaxPublishedDepth = 200;

// The message of a call back into Lua that failed, for the body to throw: it is raised again
// as it is, as the run time's own functions let such an error pass. Raised as any other text,
// it got the caller's place in front of it once more at every level it passed.
class LuaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Calls the function below its arguments on the stack, as lua_pcall does, from a body: its
// error is thrown as a LuaError, to pass up as it is.
void callBack(Lua::lua_State* state, int arguments, int results);

// Runs the body; on a standard exception copies its text into error (cut to fit)
// and returns -1 (-2 for a LuaError). Lua's own errors pass through untouched. A
// run past one of its bounds fails before and after the body.
int runBody(Body body, Lua::lua_State* state, char (&error)[kErrorTextSize]);
// luaL_error(state, "%s", error) through the current binding, or for a LuaError's text
// (results -2) lua_error with the text alone; does not return.
int raiseError(Lua::lua_State* state, const char* error, int results = -1);

// The C function Lua calls. It holds only a character array while it raises, so
// no C++ object is alive when Lua leaves it.
template <Body body>
int published(Lua::lua_State* state)
{
    char error[kErrorTextSize];
    const int results = runBody(body, state, error);
    if (results >= 0) {
        return results;
    }
    return raiseError(state, error, results);
}

// An ordered list of published functions, kept in Lua's own form: the array ends
// with an empty row.
class FunctionTable {
public:
    FunctionTable();

    // A name already present keeps its first function.
    void add(const char* name, lua_CFunction function);
    const luaL_Reg* data() const { return rows.data(); }
    std::size_t size() const { return rows.size() - 1; }
    // Null when absent.
    lua_CFunction find(const std::string& name) const;
    const char* nameAt(std::size_t index) const { return rows[index].name; }

private:
    std::vector<luaL_Reg> rows;
};

// The global functions and the obj table of every state, built on first use.
struct PublishedFunctions {
    FunctionTable global;
    FunctionTable object;
};
const PublishedFunctions& publishedFunctions();

// The global and core obj functions (OR ... debug_print; mes, rand, rand1,
// interpolation, effect, getinfo, data, multiobject ...).
void registerCoreFunctions(FunctionTable& global, FunctionTable& object);

// Registers both tables into a new state ("_G" and "obj"); both stay on the stack.
void registerFunctions(const Plugin::LuaModule& lua, Lua::lua_State* state);

// Argument readers that throw standard exceptions with Lua's texts
// ("bad argument #2 (number expected, got nil)").
double checkNumber(Lua::lua_State* state, int index);
std::int64_t checkInteger(Lua::lua_State* state, int index);
std::string checkString(Lua::lua_State* state, int index);
// The value when the argument is absent or nil, else as checkNumber.
double optNumber(Lua::lua_State* state, int index, double value);
// Lua's name of the value's type ("nil", "number", ...).
const char* typeName(Lua::lua_State* state, int index);

}  // namespace Script
