#include "script/ScriptPrint.h"

#include <stdexcept>

#include "core/Text.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/LuaInstance.h"
#include "script/ScriptRunContext.h"

namespace Script::Print {

namespace {

// Text of a number, a string or a boolean, or false for types that print as nothing.
bool appendScalar(Lua::lua_State* state, int index, bool quoteStrings, std::string& text)
{
    const Plugin::LuaModule& l = lua();
    switch (l.lua_type(state, index)) {
    case LUA_TNIL:
        text += "nil";
        return true;
    case LUA_TBOOLEAN:
        text += l.lua_toboolean(state, index) ? "true" : "false";
        return true;
    case LUA_TNUMBER: {
        // A copy: converting the slot itself would turn a number key into a string.
        l.lua_pushvalue(state, index);
        std::size_t length = 0;
        const char* number = l.lua_tolstring(state, -1, &length);
        text.append(number, length);
        l.pop(state);
        return true;
    }
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* string = l.lua_tolstring(state, index, &length);
        if (quoteStrings) {
            text += '"';
        }
        text.append(string, length);
        if (quoteStrings) {
            text += '"';
        }
        return true;
    }
    default:
        return false;
    }
}

int tableTextBody(Lua::lua_State* state);

// A nested table's text comes from a call of its own, which gets fresh stack
// room from the run time; nesting beyond the run time's call depth becomes its
// "C stack overflow" error instead of running off the stack.
void appendNested(Lua::lua_State* state, int index, int visiting, std::string& text)
{
    const Plugin::LuaModule& l = lua();
    const int table = index < 0 ? l.lua_gettop(state) + index + 1 : index;
    l.lua_pushcclosure(state, &published<tableTextBody>, 0);
    l.lua_pushvalue(state, table);
    l.lua_pushvalue(state, visiting);
    callBack(state, 2, 1);
    std::size_t length = 0;
    const char* nested = l.lua_tolstring(state, -1, &length);
    text.append(nested, length);
    l.pop(state);
}

void appendValue(Lua::lua_State* state, int index, int visiting, bool quoteStrings, std::string& text)
{
    if (lua().lua_type(state, index) == LUA_TTABLE) {
        appendNested(state, index, visiting, text);
        return;
    }
    appendScalar(state, index, quoteStrings, text);
}

bool isVisiting(Lua::lua_State* state, int table, int visiting)
{
    const Plugin::LuaModule& l = lua();
    l.lua_pushvalue(state, table);
    l.lua_rawget(state, visiting);
    const bool found = l.lua_toboolean(state, -1) != 0;
    l.pop(state);
    return found;
}

void markVisiting(Lua::lua_State* state, int table, int visiting, bool mark)
{
    const Plugin::LuaModule& l = lua();
    l.lua_pushvalue(state, table);
    if (mark) {
        l.lua_pushboolean(state, 1);
    } else {
        l.lua_pushnil(state);
    }
    l.lua_settable(state, visiting);
}

// Arguments: the table, the set of tables whose text is being written around it.
int tableTextBody(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    constexpr int table = 1;
    constexpr int visiting = 2;
    // A table met again inside itself would be written without end.
    if (isVisiting(state, table, visiting)) {
        l.lua_pushstring(state, "{...}");
        return 1;
    }
    markVisiting(state, table, visiting, true);
    std::string text = "{";
    const std::size_t length = l.lua_objlen(state, table);
    if (length >= 1) {
        for (std::size_t i = 1; i <= length; ++i) {
            if (i > 1) {
                text += ',';
            }
            l.lua_rawgeti(state, table, static_cast<int>(i));
            appendValue(state, -1, visiting, true, text);
            l.pop(state);
        }
    } else {
        bool first = true;
        l.lua_pushnil(state);
        while (l.lua_next(state, table) != 0) {
            if (!first) {
                text += ',';
            }
            first = false;
            // Strings as keys stay unquoted.
            appendValue(state, -2, visiting, false, text);
            text += '=';
            appendValue(state, -1, visiting, true, text);
            l.pop(state);
        }
    }
    text += '}';
    markVisiting(state, table, visiting, false);
    l.lua_pushstring(state, text.c_str());
    return 1;
}

}  // namespace

const System::Log::Type* levelOf(const std::string& first)
{
    if (first == "@info") {
        return &System::Log::INFO;
    }
    if (first == "@warn") {
        return &System::Log::WARN;
    }
    if (first == "@error") {
        return &System::Log::ERROR;
    }
    if (first == "@verbose") {
        return &System::Log::VERBOSE;
    }
    return nullptr;
}

std::string argumentText(Lua::lua_State* state, int first)
{
    const Plugin::LuaModule& l = lua();
    const int count = l.lua_gettop(state);
    l.lua_createtable(state, 0, 0);
    const int visiting = l.lua_gettop(state);
    std::string text;
    for (int i = first; i <= count; ++i) {
        std::string piece;
        if (l.lua_type(state, i) == LUA_TTABLE) {
            appendNested(state, i, visiting, piece);
        } else if (!appendScalar(state, i, false, piece)) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += piece;
    }
    l.pop(state);
    return text;
}

int print(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const int count = l.lua_gettop(state);
    if (count == 0) {
        return 0;
    }
    const System::Log::Type* level = &System::Log::SCRIPT;
    int first = 1;
    if (count >= 2 && (l.lua_type(state, 1) == LUA_TSTRING || l.lua_type(state, 1) == LUA_TNUMBER)) {
        std::string head;
        appendScalar(state, 1, false, head);
        if (const System::Log::Type* chosen = levelOf(head)) {
            level = chosen;
            first = 2;
        }
    }
    std::string text = argumentText(state, first);
    // A run's output is bounded: a script printing in a loop must not fill the disk.
    std::size_t& printed = currentInstance().printedBytes;
    if (printed >= kRunPrintLimit) {
        return 0;
    }
    printed += text.size();
    if (printed >= kRunPrintLimit) {
        text = "print output of this run cut after " + std::to_string(kRunPrintLimit) + " bytes";
    }
    System::Log::write(level, scriptName().c_str(), System::utf8ToWide(text).c_str());
    return 0;
}

}  // namespace Script::Print
