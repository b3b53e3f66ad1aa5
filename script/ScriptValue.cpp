/*
 * Reads text holding one Lua literal into a ScriptValue without running Lua, and pushes such a
 * value onto a Lua stack. A Reader walks the text with one shared position; the first character of
 * a value decides which of its methods goes on, and an empty optional from any of them ends the
 * whole read. The reader is strict and refuses what Lua 5.1 and LuaJIT could take differently.
 * decodeEscapes uses the same escape decoder in its lenient form and keeps what it cannot decode
 * as text.
 */
#include "script/ScriptValue.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include "effect/item/HexText.h"

namespace Script {

namespace {

// Deeper tables than any dialog writes; the bound keeps the reader's recursion small.
constexpr int kMaxDepth = 32;
// LuaJIT calls a numeral whose exponent is 2^20 or more malformed, whatever its digits.
constexpr std::uint32_t kExponentLimit = std::uint32_t(1) << 20;

// Plain comparisons, so the result does not depend on the locale and a negative char does no harm,
// as it could with std::isspace.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII only: a bare key that begins with a byte above 127 is no name here, and the table holding
// it is refused.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

// The explicit keys of one table; 0 and -0 are one key, as in Lua.
struct KeysSeen {
    // Kept apart by type, since the string "1" and the number 1 are different keys in Lua.
    std::set<std::string> strings;
    std::set<double> numbers;
    bool booleans[2] = {false, false};

    // False when the key was there already.
    bool add(const ScriptValue& key)
    {
        switch (key.kind) {
        case ScriptValue::Kind::String:
            return strings.insert(key.string).second;
        case ScriptValue::Kind::Number:
            return numbers.insert(key.number).second;
        case ScriptValue::Kind::Boolean:
            // The exchange sets the flag and gives back its old state: false the first time, so
            // the key is new, and true the second time.
            return !std::exchange(booleans[key.boolean ? 1 : 0], true);
        default:
            // Nil and table keys do not get this far: readTable refuses them first.
            return true;
        }
    }
};

// Lua 5.1's reserved words: neither engine takes one as a field name.
bool isReservedWord(std::string_view name)
{
    // Matters only for a bare name before '='. In brackets the same word is an ordinary string, so
    // {["end"] = 1} is accepted and {end = 1} is not.
    static constexpr std::string_view kWords[] = {
        "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
        "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};
    for (const std::string_view word : kWords) {
        if (name == word) {
            return true;
        }
    }
    return false;
}

// One escape after its backslash (text[i] is the character after it). False for
// an escape Lua refuses, or, when strict, one that the engines read differently.
bool decodeEscape(std::string_view text, std::size_t& i, std::string& out, bool strict)
{
    // The caller makes sure that i is within the text. On success i stands after the escape; on
    // failure it may already have moved over digits, so a caller that goes on must set it back.
    const char c = text[i];
    static constexpr struct {
        char name;
        char value;
    } kSimple[] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'v', '\v'}};
    for (const auto& simple : kSimple) {
        if (c == simple.name) {
            out += simple.value;
            ++i;
            return true;
        }
    }
    if (c == '\r' || c == '\n') {
        // A backslash before CR LF or LF CR stands for one line break, so both characters are
        // taken. Two equal characters are two breaks, and only the first belongs to the escape.
        const char pair = c == '\r' ? '\n' : '\r';
        ++i;
        if (i < text.size() && text[i] == pair) {
            ++i;
        }
        out += '\n';
        return true;
    }
    if (isDigit(c)) {
        int value = 0;
        int count = 0;
        // Takes three digits at most: in \0659 the escape is 065, the letter A, and the 9 is left
        // as ordinary text.
        while (count < 3 && i < text.size() && isDigit(text[i])) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++count;
        }
        // Three digits can reach 999, but the value has to fit one byte: \255 passes and \300 is
        // refused.
        if (value > 255) {
            return false;
        }
        out += static_cast<char>(value);
        return true;
    }
    if (c == 'x' && !strict) {
        // Exactly two hex digits must follow: \x41 gives 4 * 16 + 1 = 65, the letter A. The step
        // of 3 passes the x and both digits.
        if (i + 2 < text.size() && Effect::hexDigit(text[i + 1]) >= 0 && Effect::hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(Effect::hexDigit(text[i + 1]) * 16 + Effect::hexDigit(text[i + 2]));
            i += 3;
            return true;
        }
        return false;
    }
    // In strict mode \x ends here too, since Lua 5.1 reads it as a plain x and LuaJIT as a hex
    // escape. Other unknown escapes differ as well: Lua 5.1 keeps the character and LuaJIT raises
    // an error.
    if (strict && c != '\\' && c != '"' && c != '\'') {
        return false;
    }
    out += c;
    ++i;
    return true;
}

// Holds a view, so the text must outlive the reader. A method that succeeds leaves the position
// just after what it read; after a failure the position means nothing, and the callers give up at
// once.
class Reader {
public:
    explicit Reader(std::string_view text) : text(text) {}

    std::optional<ScriptValue> readAll()
    {
        skipBlanks();
        // Empty or blank text is a nil value, not a failure.
        if (position == text.size()) {
            return ScriptValue{};
        }
        std::optional<ScriptValue> value = readValue(0);
        skipBlanks();
        // The value must be the whole text: "1 2" reads 1 and is then refused for what is left
        // over.
        if (!value || position != text.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    void skipBlanks()
    {
        while (position < text.size() && isBlank(text[position])) {
            ++position;
        }
    }

    bool at(char c) const { return position < text.size() && text[position] == c; }

    // The depth is the number of tables around this value; only readTable tests it.
    std::optional<ScriptValue> readValue(int depth)
    {
        skipBlanks();
        if (position == text.size()) {
            return std::nullopt;
        }
        const char c = text[position];
        if (c == '"' || c == '\'') {
            return readString();
        }
        if (c == '{') {
            return readTable(depth);
        }
        if (c == '-' || c == '.' || isDigit(c)) {
            return readNumber();
        }
        if (isNameStart(c)) {
            // The whole word is taken before it is compared, so "nilly" is not nil followed by
            // leftovers. Any other name would be a variable, which has no value here.
            const std::string_view name = readName();
            if (name == "nil") {
                return ScriptValue{};
            }
            if (name == "true" || name == "false") {
                return ScriptValue::makeBoolean(name == "true");
            }
        }
        return std::nullopt;
    }

    std::string_view readName()
    {
        const std::size_t start = position;
        while (position < text.size() && isNameChar(text[position])) {
            ++position;
        }
        return text.substr(start, position - start);
    }

    std::optional<ScriptValue> readNumber()
    {
        // A minus only: Lua has no unary plus, so "+7" is no value to either engine.
        bool negative = false;
        if (text[position] == '-') {
            negative = true;
            ++position;
            // Blanks may follow the minus, so "- 7" is -7. "--7", a comment in Lua, is refused
            // because the second minus is no digit.
            skipBlanks();
        }
        const std::size_t start = position;
        if (position + 1 < text.size() && text[position] == '0' && (text[position + 1] == 'x' || text[position + 1] == 'X')) {
            position += 2;
            const std::size_t digits = position;
            while (position < text.size() && Effect::hexDigit(text[position]) >= 0) {
                ++position;
            }
            // Refuses "0x" with no digits and "0x1G", where a name character touches the numeral.
            if (position == digits || (position < text.size() && isNameChar(text[position]))) {
                return std::nullopt;
            }
            // Rounded once from all the digits, as both engines do.
            const std::string numeral(text.substr(start, position - start));
            // The view has no terminating zero, which strtod needs, hence the copy. The sign is
            // applied afterwards, so "-0" keeps its negative zero.
            const double value = std::strtod(numeral.c_str(), nullptr);
            return ScriptValue::makeNumber(negative ? -value : value);
        }
        bool digits = false;
        while (position < text.size() && isDigit(text[position])) {
            ++position;
            digits = true;
        }
        if (at('.')) {
            ++position;
            while (position < text.size() && isDigit(text[position])) {
                ++position;
                digits = true;
            }
        }
        // One digit on either side of the point is enough: "5." and ".5" pass, "." alone does not.
        if (!digits) {
            return std::nullopt;
        }
        if (at('e') || at('E')) {
            ++position;
            if (at('+') || at('-')) {
                ++position;
            }
            const std::size_t exponent = position;
            std::uint32_t magnitude = 0;
            while (position < text.size() && isDigit(text[position])) {
                // Stops adding digits once the limit is reached, so a long exponent cannot
                // overflow: the largest result is 1048575 * 10 + 9 = 10485759. Leading zeros do no
                // harm, and "1e0005" is still exponent 5.
                if (magnitude < kExponentLimit) {
                    magnitude = magnitude * 10 + std::uint32_t(text[position] - '0');
                }
                ++position;
            }
            if (position == exponent || magnitude >= kExponentLimit) {
                return std::nullopt;
            }
        }
        // Refuses "3px" and "1.2.3" as a whole where the numeral would otherwise end early.
        if (position < text.size() && (isNameChar(text[position]) || text[position] == '.')) {
            return std::nullopt;
        }
        const std::string numeral(text.substr(start, position - start));
        const double value = std::strtod(numeral.c_str(), nullptr);
        return ScriptValue::makeNumber(negative ? -value : value);
    }

    std::optional<ScriptValue> readString()
    {
        // Only the same quote closes the string; the other kind is an ordinary character inside
        // it.
        const char quote = text[position++];
        std::string out;
        while (position < text.size()) {
            const char c = text[position];
            if (c == quote) {
                ++position;
                return ScriptValue::makeString(std::move(out));
            }
            // A raw line break ends the read, as in Lua; inside a string it has to be written as
            // an escape.
            if (c == '\r' || c == '\n') {
                return std::nullopt;
            }
            if (c == '\\') {
                ++position;
                // decodeEscape moves the position past the escape itself, so the loop goes on
                // without another step, and an escaped quote is not taken for the closing one.
                if (position == text.size() || !decodeEscape(text, position, out, true)) {
                    return std::nullopt;
                }
                continue;
            }
            out += c;
            ++position;
        }
        return std::nullopt;
    }

    std::optional<ScriptValue> readTable(int depth)
    {
        // The outermost table has depth 0, so 32 nested tables pass and a 33rd is refused.
        if (depth >= kMaxDepth) {
            return std::nullopt;
        }
        ++position;
        ScriptValue table;
        table.kind = ScriptValue::Kind::Table;
        bool positional = false;
        KeysSeen keys;
        for (;;) {
            skipBlanks();
            if (at('}')) {
                ++position;
                return table;
            }
            ScriptValue::Field field;
            if (at('[')) {
                ++position;
                // Keys go through the same reader as values, so a table in brackets is read first
                // and refused afterwards.
                field.key = readValue(depth + 1);
                skipBlanks();
                if (!field.key || field.key->kind == ScriptValue::Kind::Nil || field.key->kind == ScriptValue::Kind::Table
                    || !at(']')) {
                    return std::nullopt;
                }
                ++position;
                skipBlanks();
                if (!at('=')) {
                    return std::nullopt;
                }
                ++position;
            } else if (position < text.size() && isNameStart(text[position])) {
                // A name can be a key or a value, and only the '=' after it tells which. In {x =
                // 1} it becomes the key; in {true} the position goes back and readValue reads the
                // word again.
                const std::size_t start = position;
                const std::string_view name = readName();
                skipBlanks();
                if (at('=')) {
                    if (isReservedWord(name)) {
                        return std::nullopt;
                    }
                    ++position;
                    field.key = ScriptValue::makeString(std::string(name));
                } else {
                    position = start;
                }
            }
            std::optional<ScriptValue> value = readValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            field.value = std::move(*value);
            // Lua stores positional fields in batches, so a number key beside them
            // could land before or after them: a table is a list or a record.
            if (field.key && field.key->kind == ScriptValue::Kind::Number && positional) {
                return std::nullopt;
            }
            // The order of a constructor's assignments is undefined (LuaJIT stores constant
            // fields before the others), so a key given twice has no one value to the script.
            if (field.key && !keys.add(*field.key)) {
                return std::nullopt;
            }
            // The same rule from the other side, for a number key that came first: {[1] = 2, 3}
            // and {3, [1] = 2} are both refused, while {3, x = 2} and {[5] = 1, [7] = 2} pass.
            if (!field.key) {
                positional = true;
                for (const ScriptValue::Field& earlier : table.fields) {
                    if (earlier.key && earlier.key->kind == ScriptValue::Kind::Number) {
                        return std::nullopt;
                    }
                }
            }
            table.fields.push_back(std::move(field));
            skipBlanks();
            // A separator may stand before the closing brace, as in {1,}, because the loop looks
            // for the brace first. {,} is refused, since a comma begins no value.
            if (at(',') || at(';')) {
                ++position;
            } else if (!at('}')) {
                return std::nullopt;
            }
        }
    }

    std::string_view text;
    std::size_t position = 0;
};

}  // namespace

ScriptValue ScriptValue::makeBoolean(bool value)
{
    ScriptValue made;
    made.kind = Kind::Boolean;
    made.boolean = value;
    return made;
}

ScriptValue ScriptValue::makeNumber(double value)
{
    ScriptValue made;
    made.kind = Kind::Number;
    made.number = value;
    return made;
}

ScriptValue ScriptValue::makeString(std::string value)
{
    ScriptValue made;
    made.kind = Kind::String;
    made.string = std::move(value);
    return made;
}

// An empty optional means the text could not be read, which is different from a nil value. The
// result owns its strings, so the text is needed only during the call.
std::optional<ScriptValue> readScriptValue(std::string_view text)
{
    return Reader(text).readAll();
}

std::string decodeEscapes(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A backslash that is the last character has nothing to escape and is copied as it is.
        if (c == '\\' && i + 1 < text.size()) {
            const std::size_t start = i;
            ++i;
            std::string decoded;
            if (decodeEscape(text, i, decoded, false)) {
                out += decoded;
            } else {
                // Lua would refuse the whole script; the text stays as written.
                i = start + 1;
                out += '\\';
            }
            continue;
        }
        // Skips the CR of a CR LF pair while c still holds it, so the line below writes one '\n'
        // for the pair, as it does for a lone CR.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        out += c == '\r' ? '\n' : c;
        ++i;
    }
    return out;
}

// Turns CR LF and lone CR into '\n' and leaves backslashes alone, unlike decodeEscapes.
std::string decodeLineBreaks(std::string_view text)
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

// Leaves exactly one new value on the stack. Nested tables are built by recursion, and each level
// asks for its own three slots: the table, a key and a value.
void pushScriptValue(const Plugin::LuaModule& lua, Lua::lua_State* state, const ScriptValue& value)
{
    lua.lua_checkstack(state, 3);
    switch (value.kind) {
    case ScriptValue::Kind::Nil:
        lua.lua_pushnil(state);
        break;
    case ScriptValue::Kind::Boolean:
        lua.lua_pushboolean(state, value.boolean ? 1 : 0);
        break;
    case ScriptValue::Kind::Number:
        lua.lua_pushnumber(state, value.number);
        break;
    case ScriptValue::Kind::String:
        // The length is passed along, so a string with a zero byte inside, as \0 makes it, is not
        // cut short.
        lua.lua_pushlstring(state, value.string.data(), value.string.size());
        break;
    case ScriptValue::Kind::Table: {
        lua.lua_createtable(state, 0, 0);
        int position = 0;
        for (const ScriptValue::Field& field : value.fields) {
            if (field.key) {
                pushScriptValue(lua, state, *field.key);
            } else {
                // Counts only the fields without a key: {10, x = 5, 20} puts 10 at 1 and 20 at 2.
                // A nil still uses up its number, so {nil, 5} puts 5 at 2.
                lua.lua_pushnumber(state, ++position);
            }
            pushScriptValue(lua, state, field.value);
            // Takes the key and the value off the stack, so the table is on top again for the next
            // field.
            lua.lua_settable(state, -3);
        }
        break;
    }
    }
}

}  // namespace Script
