#pragma once

#include <string>

#include "core/Log.h"
#include "script/LuaModule.h"

// print and debug_print: the arguments as one log line under the script's name.
namespace Script::Print {

// The level a first argument "@info", "@warn", "@error" or "@verbose" chooses; null for any other text.
const System::Log::Type* levelOf(const std::string& first);

// The text of the arguments from `first` to the top of the stack, as print writes it.
std::string argumentText(Lua::lua_State* state, int first);

// Bytes one run may print; the line that crosses it says the rest was cut.
constexpr std::size_t kRunPrintLimit = 256 * 1024;

int print(Lua::lua_State* state);

}  // namespace Script::Print
