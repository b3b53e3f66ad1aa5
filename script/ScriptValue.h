#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/LuaModule.h"

namespace Script {

// A parameter value as a script receives it: built by the host and pushed as a
// Lua value, never compiled. A table holds its fields in the order written;
// positional fields have no key.
struct ScriptValue {
    enum class Kind { Nil, Boolean, Number, String, Table };
    struct Field;

    Kind kind = Kind::Nil;
    bool boolean = false;
    double number = 0.0;
    std::string string;
    std::vector<Field> fields;

    static ScriptValue makeBoolean(bool value);
    static ScriptValue makeNumber(double value);
    static ScriptValue makeString(std::string value);
};

struct ScriptValue::Field {
    // Absent for a positional field.
    std::optional<ScriptValue> key;
    ScriptValue value;
};

// Reads a value in the forms a parameter row or dialog writes: nil, true, false,
// a number (decimal, exponent, hexadecimal, with a minus), a quoted string with
// Lua's escapes, or a table of these in braces ({1, 2}, {x = 1, ["y"] = 2}).
// Blank text is nil. Anything else (a name, a call, an operator, a comment) is
// refused: empty result.
std::optional<ScriptValue> readScriptValue(std::string_view text);

// The text of a string item whose backslash sequences are Lua's escapes, as the
// string the script sees: escapes decoded, line breaks as LF, a lone trailing
// backslash kept.
std::string decodeEscapes(std::string_view text);

// The text with every line break (CR LF, CR, LF) as LF.
std::string decodeLineBreaks(std::string_view text);

// Pushes the value on the state's stack (one slot).
void pushScriptValue(const Plugin::LuaModule& lua, Lua::lua_State* state, const ScriptValue& value);

}  // namespace Script
