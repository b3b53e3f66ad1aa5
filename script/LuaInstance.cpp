/*
 * Runs a script in a Lua state of an engine, for an effect or a movement. The constructor takes
 * the script lock, then a state, then makes the instance the thread's current run; the destructor
 * gives all three back. An effect run publishes item values and object variables, loads and calls
 * the chunk through run, then reads the object variables back; a movement run sets the package
 * paths and returns the chunk's number. Local variables travel as prelude names and a list of
 * argument values. Publishing and loading go through lua_pcall, and a failure comes out as
 * std::runtime_error.
 */
#include "script/LuaInstance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <climits>
#include <set>
#include <string_view>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemCheckSection.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemComboFile.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemFontSelect.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemString.h"
#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptEffect.h"
#include "effect/script/ScriptFileParser.h"
#include "effect/script/ScriptMovement.h"
#include "media/ResourceBuffer.h"
#include "platform/os/Machine.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaBase.h"
#include "script/ScriptBudget.h"
#include "script/ScriptLock.h"
#include "script/ScriptModuleService.h"

namespace Plugin {

// Gives the text of printf's "%f". The short path works on whole millionths and writes the digits
// backwards from the end of the buffer: -1.5 becomes 1500000, then "000000", the point, "1" and
// the sign, so "-1.500000".
std::string formatFixed6(double value)
{
    // Most values are small: scaled to millionths they round as printf rounds the
    // exact binary value, unless they lie next to a tie, which the exact path takes.
    // printf alone was most of a run's own time.
    const double magnitude = std::fabs(value);
    // NaN and infinity fail this comparison too and go to printf.
    if (magnitude < 1e6) {
        const double scaled = magnitude * 1e6;
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        // The product above is rounded by at most 2^-14, about 0.00006, at this size. A fraction
        // further than 0.001 from one half is therefore on the same side of the tie as the exact
        // value.
        if (std::fabs(fraction - 0.5) > 1e-3) {
            std::uint64_t rest = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            char buffer[32];
            char* const end = buffer + sizeof buffer;
            char* p = end;
            for (int i = 0; i < 6; ++i) {
                *--p = static_cast<char>('0' + rest % 10);
                rest /= 10;
            }
            *--p = '.';
            do {
                *--p = static_cast<char>('0' + rest % 10);
                rest /= 10;
            } while (rest != 0);
            if (std::signbit(value)) {
                *--p = '-';
            }
            return std::string(p, end);
        }
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// Returns the number that formatFixed6's text would read as, mostly without building the text:
// 0.1234567 scales to 123456.7, rounds up to 123457 and divides to 0.123457. Near-ties, large
// values, NaN and infinity go through the text itself.
double roundFixed6(double value)
{
    // The same millionths as formatFixed6's short path; an integer below 2^53 over 1e6
    // divides to the nearest double, as reading its text would.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e6) {
        // A whole number is its own millionths: no division needed (the sign of -0 stays too).
        if (static_cast<double>(static_cast<std::int64_t>(value)) == value) {
            return value;
        }
        const double scaled = magnitude * 1e6;
        // Truncation is the floor of a value this small and not negative, without a library call.
        const double whole = static_cast<double>(static_cast<std::uint64_t>(scaled));
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > 1e-3) {
            const double rounded = (whole + (fraction > 0.5 ? 1.0 : 0.0)) / 1e6;
            return std::signbit(value) ? -rounded : rounded;
        }
    }
    return std::strtod(formatFixed6(value).c_str(), nullptr);
}

namespace {

// Packs the channels as 0xRRGGBB: red 255, green 128, blue 0 gives 16711680 + 32768 = 16744448. A
// channel must lie in 0 to 255, or it spills into its neighbour's bits.
double colorNumber(const Effect::EffectItemColor& color)
{
    return (color.red << 16) | (color.green << 8) | color.blue;
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Past the line break at text[i] (CR LF counts as one).
std::size_t skipLineEnd(const std::string& text, std::size_t i)
{
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        return i + 2;
    }
    return i + 1;
}

}  // namespace

// The lock comes before the state because the engine's pool and depth are used under it. A runner
// that is not a ScriptEffect still runs, in a pooled state and with no script resource set here.
LuaInstance::LuaInstance(LuaBase& engine, Effect::EffectBase& runner, Render::RenderVideoTargetObject& context)
    : engine(engine)
{
    renderContext = &context;
    renderTarget = &context;
    effect = &runner;
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&runner);
    if (script != nullptr) {
        scriptResource = script->getScriptResource().get();
    }
    engine.getLock().lock();
    locked = true;
    try {
        // A script with runsProjectText set gets a restricted state of its own; ownState later
        // tells the destructor which release to call and setPackagePath to do nothing.
        if (script != nullptr && script->runsProjectText) {
            state = engine.createLuaStateRestricted();
            ownState = true;
        } else {
            state = engine.createLuaState();
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the lock must be
        // given back here.
        engine.getLock().unlock();
        locked = false;
        throw;
    }
    enter();
}

// The runner, item, time and context are kept by address and must outlive the instance.
LuaInstance::LuaInstance(LuaBase& engine, const Effect::ScriptMovement& runner, const Effect::EffectItemNumber& item,
                         const Render::SectionTime& time, Render::RenderVideoTargetObject& context)
    : engine(engine)
{
    renderContext = &context;
    movement = &runner;
    parameterItem = &item;
    sectionTime = &time;
    engine.getLock().lock();
    locked = true;
    try {
        state = engine.createLuaState();
    } catch (...) {
        engine.getLock().unlock();
        locked = false;
        throw;
    }
    enter();
}

// Saves the outer run by value before overwriting it, so instances nest: each destructor puts back
// what its constructor found.
void LuaInstance::enter()
{
    Script::CurrentRun& current = Script::currentRun();
    saved = current;
    current.binding = &engine;
    current.instance = this;
}

// The state goes back while the lock is still held. releaseLuaState takes no state and gives back
// the innermost one, so nested instances must end in the reverse order of their creation.
LuaInstance::~LuaInstance()
{
    if (ownState) {
        engine.releaseLuaStateRestricted(state);
    } else {
        engine.releaseLuaState();
    }
    Script::currentRun() = saved;
    if (locked) {
        engine.getLock().unlock();
    }
}

// Leaves the obj table on top of the stack, where the field methods expect it. A script can
// overwrite the global obj and pooled states live on between runs, so the type is checked; a wrong
// value is popped before the throw.
LuaInstance::VariableAccessSection::VariableAccessSection(LuaInstance& instance) : instance(instance)
{
    const LuaBase& lua = instance.engine;
    lua.lua_getfield(instance.state, LUA_GLOBALSINDEX, "obj");
    if (lua.lua_type(instance.state, -1) != LUA_TTABLE) {
        lua.pop(instance.state);
        throw System::makeException("Plugin::LuaInstance::VariableAccessSection::VariableAccessSection",
                                    "obj table not defined");
    }
}

// An explicit step for the ways out that return. When a body run by protect throws instead, the
// table stays in that C function's frame, and Lua drops it because the function returns no
// results.
void LuaInstance::VariableAccessSection::end()
{
    instance.engine.pop(instance.state);
}

// Reads from the table on top and leaves the stack as it was. lua_tonumber gives 0 for a missing
// field or a value that is not a number, and converts a numeric string.
double LuaInstance::getFieldNumber(const char* name)
{
    engine.lua_getfield(state, -1, name);
    const double value = engine.lua_tonumber(state, -1);
    engine.pop(state);
    return value;
}

void LuaInstance::setFieldNumber(const char* name, double value)
{
    engine.lua_pushnumber(state, value);
    engine.lua_setfield(state, -2, name);
}

void LuaInstance::setFieldBoolean(const char* name, bool value)
{
    engine.lua_pushboolean(state, value);
    engine.lua_setfield(state, -2, name);
}

void LuaInstance::loadObjectVariables()
{
    VariableAccessSection section(*this);
    ScriptPluginInstance::loadObjectVariables();
    section.end();
}

void LuaInstance::storeObjectVariables()
{
    VariableAccessSection section(*this);
    ScriptPluginInstance::storeObjectVariables();
    section.end();
}

namespace {

// ASCII letters, as the C library's under the program's UTF-8 character locale, without a call per byte.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Accepts the form of a Lua identifier but does not know the reserved words: "end" passes, so a
// caller that builds code from a name must still expect the compile to fail.
bool isName(std::string_view text)
{
    if (text.empty() || !isLetter(text[0])) {
        return false;
    }
    for (const char c : text) {
        if (!(isLetter(c) || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The name of "local <name>", or empty.
std::string_view localName(std::string_view target)
{
    target = trimmed(target);
    // Seven is the shortest match: "local", one blank and a one-letter name. "local a,b" passes
    // this test but fails isName, so it too comes back empty.
    if (target.size() < 7 || target.substr(0, 5) != "local" || (target[5] != ' ' && target[5] != '\t')) {
        return {};
    }
    const std::string_view name = trimmed(target.substr(6));
    return isName(name) ? name : std::string_view{};
}

// The text the header gave a value item, which is the script's own and may be code.
const std::wstring* headerValue(const Effect::ScriptResource* resource, const std::string& key)
{
    if (resource == nullptr) {
        return nullptr;
    }
    for (const auto* entry : resource->templates) {
        if (entry->first == key) {
            if (const auto* item = dynamic_cast<const Effect::EffectItemString*>(entry->second.get())) {
                return &item->value;
            }
        }
    }
    return nullptr;
}

// Each refused value of an effect is named once, not at every frame.
bool firstRefusal(const std::string& what)
{
    static std::set<std::string> named;
    constexpr std::size_t kRemembered = 1024;
    if (named.size() >= kRemembered) {
        named.clear();
    }
    return named.insert(what).second;
}

// Registry slots, by their addresses: no key text to look up at every run. The accessors a
// state compiled, and the compiled chunks a pooled state keeps by their text.
const char accessorSlot = 0;
const char chunkCacheSlot = 0;

// The address alone is the key; separate objects have separate addresses, so two slots cannot
// meet. The cast is needed because lua_pushlightuserdata takes a plain void pointer.
void* slotKey(const char& slot)
{
    return const_cast<char*>(&slot);
}

// Of a "=" chunk name Lua keeps LUA_IDSIZE - 1 bytes; two of them are the brackets.
constexpr std::size_t kChunkNameLimit = LUA_IDSIZE - 3;

// "=[Blur.anm2]" for the script of a file, "=[@pack.anm2 @Blur]" for one of several in a file,
// whose lines count from its "@" line. Lua's messages then begin with the file's name, and
// reportScriptError still finds the end of the name by its brackets: a long name keeps its end,
// and brackets of a name that do not pair become parentheses.
std::string fileChunkName(const std::wstring& path, const std::wstring& entry)
{
    std::string name = System::wideToUtf8(Effect::ScriptFileParser::shownName(path, entry));
    if (name.size() > kChunkNameLimit) {
        // With LUA_IDSIZE at 60 the limit is 57: a name of 70 bytes is cut at 70 - 54 = 16, and
        // "..." plus 54 bytes make 57 again. The loop then steps over UTF-8 continuation bytes, so
        // the kept part does not begin inside a character.
        std::size_t start = name.size() - (kChunkNameLimit - 3);
        while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80) {
            ++start;
        }
        name = "..." + name.substr(start);
    }
    int depth = 0;
    for (const char c : name) {
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        // Stopping at a negative depth catches "a]b[c", whose brackets are equal in number but
        // close before they open.
        if (depth < 0) {
            break;
        }
    }
    if (depth != 0) {
        for (char& c : name) {
            c = c == '[' ? '(' : c == ']' ? ')' : c;
        }
    }
    return "=[" + name + "]";
}

}  // namespace

// On true, leaves on the stack a compiled function that writes or reads the given fields in one
// call; on false the stack is as it was. For x and y the setter is "local
// o,a0,a1=...;o.x=a0;o.y=a1;" and the getter "local o=...;return o.x,o.y". The functions are kept
// in a registry table, so later runs in the same state find them compiled.
bool LuaInstance::pushFieldAccessor(const char* const* names, std::size_t count, bool setter)
{
    // Keyed by the addresses of the names, which are the program's constant texts: no text built per run.
    char key[1 + kAccessorFieldLimit * sizeof(const char*)];
    if (count > kAccessorFieldLimit) {
        return false;
    }
    // The first byte keeps the setter and the getter of the same names apart. The pointers may
    // contain zero bytes, hence lua_pushlstring with an explicit length: two names make 17 bytes
    // with 8-byte pointers.
    key[0] = setter ? 's' : 'g';
    std::memcpy(key + 1, names, count * sizeof(const char*));
    const std::size_t keySize = 1 + count * sizeof(const char*);
    engine.lua_pushlightuserdata(state, slotKey(accessorSlot));
    engine.lua_rawget(state, LUA_REGISTRYINDEX);
    if (engine.lua_type(state, -1) != LUA_TTABLE) {
        engine.pop(state);
        engine.lua_createtable(state, 0, 4);
        engine.lua_pushlightuserdata(state, slotKey(accessorSlot));
        engine.lua_pushvalue(state, -2);
        engine.lua_rawset(state, LUA_REGISTRYINDEX);
    }
    engine.lua_pushlstring(state, key, keySize);
    engine.lua_rawget(state, -2);
    if (engine.lua_type(state, -1) == LUA_TFUNCTION) {
        engine.lua_remove(state, -2);
        return true;
    }
    engine.pop(state);
    // The names are the program's own; one that is not a plain name goes field by field.
    std::string code = "local o";
    for (std::size_t i = 0; i < count; ++i) {
        if (!isName(names[i])) {
            engine.pop(state);
            return false;
        }
        if (setter) {
            code += ",a" + std::to_string(i);
        }
    }
    code += "=...;";
    for (std::size_t i = 0; i < count; ++i) {
        if (setter) {
            code += std::string("o.") + names[i] + "=a" + std::to_string(i) + ';';
        } else {
            code += (i == 0 ? "return o." : ",o.") + std::string(names[i]);
        }
    }
    // A reserved word such as "end" passes isName, but "o.end" does not compile. The message and
    // the accessor table are both popped, and the caller goes field by field.
    if (engine.luaL_loadstring(state, code.c_str()) != 0) {
        engine.pop(state);
        engine.pop(state);
        return false;
    }
    engine.lua_pushlstring(state, key, keySize);
    engine.lua_pushvalue(state, -2);
    // The stack holds accessor table, function, key and function copy, which puts the table at -4.
    engine.lua_rawset(state, -4);
    engine.lua_remove(state, -2);
    return true;
}

void LuaInstance::setFieldNumbers(const char* const* names, const double* values, std::size_t count)
{
    // The obj table is on top, as for setFieldNumber.
    if (count == 0 || !pushFieldAccessor(names, count, true)) {
        ScriptPluginInstance::setFieldNumbers(names, values, count);
        return;
    }
    engine.lua_checkstack(state, static_cast<int>(count) + 2);
    // The accessor now lies above obj, so obj is at -2; its copy becomes the first argument, and
    // the values follow in the order of the names.
    engine.lua_pushvalue(state, -2);
    for (std::size_t i = 0; i < count; ++i) {
        engine.lua_pushnumber(state, values[i]);
    }
    // Not protected by itself: a Lua error here goes to the nearest pcall outside, which is
    // protect's while variables are published.
    engine.lua_call(state, static_cast<int>(count) + 1, 0);
}

void LuaInstance::getFieldNumbers(const char* const* names, double* values, std::size_t count)
{
    if (count == 0 || !pushFieldAccessor(names, count, false)) {
        ScriptPluginInstance::getFieldNumbers(names, values, count);
        return;
    }
    engine.lua_checkstack(state, static_cast<int>(count) + 2);
    engine.lua_pushvalue(state, -2);
    engine.lua_call(state, 1, static_cast<int>(count));
    // If obj is at 2 and three results follow, the top is 5 and first is 5 - 3 + 1 = 3. The values
    // are read from 3 to 5, and settop(2) leaves obj on top again.
    const int first = engine.lua_gettop(state) - static_cast<int>(count) + 1;
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = engine.lua_tonumber(state, first + static_cast<int>(i));
    }
    engine.lua_settop(state, first - 1);
}

// Decides whether a code item's text is data or must run. Text that reads as a plain value goes
// into value and nothing is returned; otherwise the header's text for the key is tried the same
// way. A returned string is source for the prelude, and it is the header's text or "nil", not text
// found only in the item.
std::optional<std::string> LuaInstance::publishCode(const std::string& key, const Effect::EffectItem& item,
                                                    const std::string& text, bool table, Script::ScriptValue& value)
{
    const auto read = [table](const std::string& source) {
        return Script::readScriptValue(table ? "{" + source + "}" : source);
    };
    if (auto data = read(text)) {
        value = std::move(*data);
        return std::nullopt;
    }
    const std::wstring* header = headerValue(scriptResource, key);
    const std::string own = header != nullptr ? System::wideToUtf8(*header) : std::string();
    // Text equal to the header's is the unchanged default: it needs no warning and no second read,
    // since the read above already failed on it. Other text is refused and the header's takes its
    // place.
    if (header == nullptr || own != text) {
        const std::string what = std::to_string(getEffect().serialId) + '\n' + key + '\n' + text;
        if (firstRefusal(what)) {
            System::Log::warnW("Plugin::LuaInstance::setScriptVariables",
                               L"script value refused, not a number, text, boolean or table [%s] %s: %s",
                               getScriptName().c_str(), item.name.c_str(), System::utf8ToWide(text).c_str());
        }
        if (header == nullptr) {
            value = Script::ScriptValue{};
            return std::nullopt;
        }
        if (auto data = read(own)) {
            value = std::move(*data);
            return std::nullopt;
        }
    }
    // The script's own default, written in its header, runs as the script's code.
    if (own.empty()) {
        return std::string("nil");
    }
    return table ? "{" + own + "}" : own;
}

// Routes a value by the form of its target: "local x" is queued for the chunk's arguments, "x" is
// set as a global, and "t.x" is assigned by compiling "t.x=..." and calling it with the value.
// Each way leaves the stack as it was, so obj stays on top for setScriptVariables.
void LuaInstance::publishValue(std::string_view target, Script::ScriptValue&& value)
{
    if (const std::string_view name = localName(target); !name.empty()) {
        localNames.emplace_back(name);
        localValues.push_back(std::move(value));
        return;
    }
    const std::string_view name = trimmed(target);
    if (isName(name)) {
        Script::pushScriptValue(engine, state, value);
        engine.lua_setfield(state, LUA_GLOBALSINDEX, std::string(name).c_str());
        return;
    }
    // Any other target the header wrote (a field, say) is assigned by its own chunk,
    // which gets the value as its argument.
    const std::string chunk = std::string(target) + "=...";
    if (engine.luaL_loadstring(state, chunk.c_str()) != 0) {
        const char* message = engine.toString(state, -1);
        const std::string error = message != nullptr ? message : "";
        engine.pop(state);
        throw std::runtime_error(error);
    }
    Script::pushScriptValue(engine, state, value);
    // Fails when, for example, the target is "t.x" and t is nil; Lua's message is copied before
    // the pop, as the string may be collected afterwards.
    if (engine.lua_pcall(state, 1, 0, 0) != 0) {
        const char* message = engine.toString(state, -1);
        const std::string error = message != nullptr ? message : "";
        engine.pop(state);
        throw std::runtime_error(error);
    }
}

// Hands the items of a ScriptEffect to the script. A key that begins with "@" names a variable or
// other target; without it, number and check items become fields of obj under the key. The text
// that executeEffect puts before the script is left in variablePrelude.
void LuaInstance::setScriptVariables()
{
    VariableAccessSection section(*this);
    std::string& prelude = Script::variablePrelude();
    // Cleared before the early return, so that a runner that is not a ScriptEffect does not
    // inherit the text of an earlier run on this thread.
    prelude.clear();
    localNames.clear();
    Effect::EffectBase& runner = getEffect();
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&runner);
    if (script == nullptr) {
        section.end();
        return;
    }
    localNames.reserve(script->scriptItems.size());
    localValues.reserve(script->scriptItems.size());
    // Values reach the script as Lua values the host builds: locals as the chunk's
    // arguments, the rest assigned here. Only the header's own defaults are code.
    std::string statements;
    for (const auto& [key, item] : script->scriptItems) {
        const bool code = !key.empty() && key[0] == '@';
        const std::string_view target = code ? std::string_view(key).substr(1) : std::string_view(key);
        std::optional<Script::ScriptValue> value;
        using Script::ScriptValue;
        using namespace Effect::EffectItemType;
        switch (item->typeCode) {
        case Number: {
            // The value as the script has always seen it: six decimals.
            const double number = static_cast<const Effect::EffectItemNumber&>(*item).getValue(*renderContext);
            if (code) {
                value = ScriptValue::makeNumber(roundFixed6(number));
            } else {
                setFieldNumber(key.c_str(), number);
            }
            break;
        }
        case Check:
        case CheckInteger: {
            const bool on = static_cast<const Effect::EffectItemCheck&>(*item).value;
            if (!code) {
                setFieldBoolean(key.c_str(), on);
            } else if (item->typeCode == CheckInteger) {
                // In Lua the number 0 counts as true, so a script must compare this value with 1
                // or 0, while the boolean below can be tested directly.
                value = ScriptValue::makeNumber(on ? 1 : 0);
            } else {
                value = ScriptValue::makeBoolean(on);
            }
            break;
        }
        case Text:
            value = ScriptValue::makeString(
                Script::decodeLineBreaks(System::wideToUtf8(static_cast<const Effect::EffectItemText&>(*item).text)));
            break;
        case String:
            value = ScriptValue::makeString(
                Script::decodeEscapes(System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).value)));
            break;
        case ScriptString:
            value = ScriptValue::makeString(Script::decodeLineBreaks(
                System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).value)));
            break;
        case ScriptCode:
        case ScriptTable: {
            ScriptValue data;
            const std::string text = System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).value);
            if (const auto own = publishCode(key, *item, text, item->typeCode == ScriptTable, data)) {
                // A target "x" with the header default "f()" adds "x=f();" here. value stays
                // empty, so publishValue is not called for this item.
                statements.append(target).append(1, '=').append(*own).append(1, ';');
            } else {
                value = std::move(data);
            }
            break;
        }
        case File:
            if (code) {
                value = ScriptValue::makeString(System::wideToUtf8(static_cast<const Effect::EffectItemFile&>(*item).path));
            }
            break;
        case Folder:
            if (code) {
                value = ScriptValue::makeString(
                    System::wideToUtf8(static_cast<const Effect::EffectItemFolder&>(*item).path));
            }
            break;
        case Color:
            if (code) {
                value = ScriptValue::makeNumber(colorNumber(static_cast<const Effect::EffectItemColor&>(*item)));
            }
            break;
        case ColorOptional:
            if (code) {
                const auto& color = static_cast<const Effect::EffectItemColor&>(*item);
                // An unset color still fills the optional, with an empty ScriptValue, so the
                // target is published rather than left out.
                value = color.unset ? ScriptValue{} : ScriptValue::makeNumber(colorNumber(color));
            }
            break;
        case Select:
            if (code) {
                value = ScriptValue::makeNumber(static_cast<const Effect::EffectItemSelect&>(*item).value);
            }
            break;
        case FontSelect:
            if (code) {
                const auto& font = static_cast<const Effect::EffectItemFontSelect&>(*item);
                const auto& names = Effect::EffectItemFontSelect::getFontList().getNames();
                const auto found = names.find(font.value);
                value = ScriptValue::makeString(found != names.end() ? System::wideToUtf8(found->second) : std::string());
            }
            break;
        case ScriptFigureSelect:
            if (code) {
                const auto& figure = static_cast<const Effect::EffectItemComboFile&>(*item);
                value = ScriptValue::makeString(System::wideToUtf8(figure.index < 0 ? figure.path : figure.getName()));
            }
            break;
        case CheckSection: {
            const auto& bits = static_cast<const Effect::EffectItemCheckSection&>(*item).values;
            const std::int32_t index = renderContext->sectionTime.index;
            // An index that is negative or past the end reads as false; the bounds are tested
            // before bits is indexed.
            value = ScriptValue::makeBoolean(index >= 0 && index < static_cast<std::int32_t>(bits.size()) && bits[index]);
            break;
        }
        case Data:
        case NumberGroup:
        case GroupLabel:
        case Separator:
            break;
        default:
            // A type code without a case above stops the run, so a new item type needs a decision
            // in this switch.
            throw System::makeException("Plugin::LuaInstance::setScriptVariables", "not implement.");
        }
        if (value) {
            publishValue(target, std::move(*value));
        }
    }
    // Names a and b give "local a,b=...;", the dots being the chunk's arguments. The statements
    // come after it, so a header default can use these locals.
    if (!localNames.empty()) {
        prelude = "local ";
        for (std::size_t i = 0; i < localNames.size(); ++i) {
            if (i != 0) {
                prelude += ',';
            }
            prelude += localNames[i];
        }
        prelude += "=...;";
    }
    prelude += statements;
    section.end();
}

void LuaInstance::setPackagePath()
{
    // A restricted state is made without the package library, so it has no paths to set.
    if (ownState) {
        return;
    }
    const LuaBase::PackagePaths& made = engine.getPackagePaths(getScriptFolder());
    const struct {
        const char* field;
        const std::string& value;
    } paths[] = {{"path", made.path}, {"cpath", made.cpath}};
    engine.lua_getfield(state, LUA_GLOBALSINDEX, "package");
    if (engine.lua_type(state, -1) == LUA_TTABLE) {
        for (const auto& path : paths) {
            // Most runs find the text the last run set: read raw, it is compared, not interned again.
            engine.lua_pushstring(state, path.field);
            engine.lua_rawget(state, -2);
            std::size_t size = 0;
            const char* held = engine.lua_type(state, -1) == LUA_TSTRING ? engine.lua_tolstring(state, -1, &size)
                                                                          : nullptr;
            const bool same = held != nullptr && size == path.value.size()
                              && std::memcmp(held, path.value.data(), size) == 0;
            // held points into Lua's own string, so the comparison has to be finished before this
            // pop, after which the string may be collected.
            engine.pop(state);
            if (!same) {
                engine.lua_pushstring(state, path.value.c_str());
                engine.lua_setfield(state, -2, path.field);
            }
        }
    }
    engine.pop(state);
}

// Runs as a C function inside run's lua_pcall. When the text does not load, the one result is the
// message and load->status tells run so; otherwise the results are the chunk and its arguments, in
// the order a call needs them.
int LuaInstance::loadChunk(Lua::lua_State* state)
{
    const LuaModule& lua = Script::lua();
    auto* load = static_cast<ChunkLoad*>(lua.lua_touserdata(state, 1));
    // pushChunk works with absolute slots and must start from an empty stack. The ChunkLoad lives
    // in run's frame, so dropping its pointer from the stack does not end it.
    lua.lua_settop(state, 0);
    if (!pushChunk(lua, state, *load)) {
        return 1;
    }
    // The chunk, then its arguments, are what the call returns.
    lua.lua_replace(state, 1);
    lua.lua_settop(state, 1);
    const int count = static_cast<int>(load->arguments->size());
    // The count follows the number of local items, so room is asked for explicitly. luaL_error
    // does not return; run's pcall receives the message.
    if (lua.lua_checkstack(state, count) == 0) {
        lua.luaL_error(state, "too many script arguments (%d)", count);
    }
    for (const Script::ScriptValue& value : *load->arguments) {
        Script::pushScriptValue(lua, state, value);
    }
    return 1 + count;
}

// On true the chunk is at slot 3, above the cache at 1 and the table that keeps the chunk at 2. On
// false a message is on top and load.status is set.
bool LuaInstance::pushChunk(const LuaModule& lua, Lua::lua_State* state, ChunkLoad& load)
{
    const std::string& text = *load.text;
    const std::string& name = *load.name;
    // Source only: the loaders take a chunk that starts with the signature byte as bytecode,
    // which they do not verify, and no bound of a run holds a forged one.
    if (text.c_str()[0] == '\x1b') {
        lua.lua_pushstring(state, "attempt to load a binary chunk");
        load.status = LUA_ERRSYNTAX;
        return false;
    }
    lua.lua_pushlightuserdata(state, slotKey(chunkCacheSlot));
    lua.lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua.lua_type(state, 1) != LUA_TTABLE) {
        lua.lua_settop(state, 0);
        lua.lua_createtable(state, 1, 0);
        lua.lua_pushlightuserdata(state, slotKey(chunkCacheSlot));
        lua.lua_pushvalue(state, 1);
        lua.lua_rawset(state, LUA_REGISTRYINDEX);
    }
    // At 2 the table the chunk is kept in: the cache, or for a named chunk the cache's table of
    // that name, so that one text in two files keeps both names. No text that compiles begins
    // with "=", so the names take no text's place.
    const auto pushNamed = [&] {
        lua.lua_pushlstring(state, name.data(), name.size());
        lua.lua_rawget(state, 1);
        if (lua.lua_type(state, -1) != LUA_TTABLE) {
            lua.pop(state);
            lua.lua_createtable(state, 0, 1);
            lua.lua_pushlstring(state, name.data(), name.size());
            lua.lua_pushvalue(state, -2);
            lua.lua_rawset(state, 1);
        }
    };
    if (name.empty()) {
        lua.lua_pushvalue(state, 1);
    } else {
        pushNamed();
    }
    lua.lua_pushlstring(state, text.data(), text.size());
    lua.lua_rawget(state, 2);
    if (lua.lua_type(state, 3) == LUA_TFUNCTION) {
        // A chunk that changed its own environment last time starts from the globals again.
        lua.lua_pushvalue(state, LUA_GLOBALSINDEX);
        lua.lua_setfenv(state, 3);
        return true;
    }
    lua.lua_settop(state, 2);
    // As luaL_loadstring does, up to the first zero byte; unnamed, the text names itself.
    load.status = lua.luaL_loadbuffer(state, text.c_str(), std::strlen(text.c_str()),
                                      name.empty() ? text.c_str() : name.c_str());
    if (load.status != 0) {
        return false;
    }
    // A longer text runs without being kept, so it is compiled again at each run.
    if (text.size() > kChunkCacheTextLimit) {
        return true;
    }
    // Slot 1 counts the chunks; a full cache starts again rather than grow.
    lua.lua_rawgeti(state, 1, 1);
    // In a new cache the counter is nil, which lua_tointeger reads as 0, so the first chunk counts
    // 1. The integer key cannot meet a text's key, as Lua tables keep numbers and strings apart.
    const lua_Integer count = lua.lua_tointeger(state, 4) + 1;
    lua.lua_settop(state, 3);
    // With kChunkCacheEntries chunks counted, the next one starts a new cache. Slot 1, the
    // registry entry and slot 2 must all change to the new table, or the chunk would be stored in
    // the dropped one. The counter then restarts at 1.
    if (count > kChunkCacheEntries) {
        lua.lua_createtable(state, 1, 0);
        lua.lua_replace(state, 1);
        lua.lua_pushlightuserdata(state, slotKey(chunkCacheSlot));
        lua.lua_pushvalue(state, 1);
        lua.lua_rawset(state, LUA_REGISTRYINDEX);
        if (name.empty()) {
            lua.lua_pushvalue(state, 1);
        } else {
            pushNamed();
        }
        lua.lua_replace(state, 2);
    }
    lua.lua_pushinteger(state, count > kChunkCacheEntries ? 1 : count);
    lua.lua_rawseti(state, 1, 1);
    lua.lua_pushlstring(state, text.data(), text.size());
    lua.lua_pushvalue(state, 3);
    lua.lua_rawset(state, 2);
    return true;
}

void LuaInstance::pushHostFunction(lua_CFunction function)
{
    // A closure made per call was garbage at every run; the registry keeps one, keyed by its address.
    auto* key = reinterpret_cast<void*>(function);
    engine.lua_pushlightuserdata(state, key);
    engine.lua_rawget(state, LUA_REGISTRYINDEX);
    if (engine.lua_type(state, -1) == LUA_TFUNCTION) {
        return;
    }
    engine.pop(state);
    engine.lua_pushcclosure(state, function, 0);
    engine.lua_pushlightuserdata(state, key);
    engine.lua_pushvalue(state, -2);
    engine.lua_rawset(state, LUA_REGISTRYINDEX);
}

void LuaInstance::run(const std::string& text, const std::string& name, int results, const char* place,
                      const Script::RunBudget& budget)
{
    // A chunk the state compiled before runs again without being compiled: the text is the key.
    // Under a protected call, as the cache may need memory the run's bound refuses.
    // The arguments too: a long text item may need more memory than the run's bound.
    ChunkLoad load{&text, &name, 0, &localValues};
    const int base = engine.lua_gettop(state);
    pushHostFunction(&LuaInstance::loadChunk);
    engine.lua_pushlightuserdata(state, &load);
    const int called = engine.lua_pcall(state, 1, LUA_MULTRET, 0);
    if (called != 0 || load.status != 0) {
        const char* message = engine.toString(state, -1);
        // A non-zero pcall result is a raised error, such as a refused allocation, and goes
        // through the budget's describe. A compile error came back as an ordinary result and keeps
        // Lua's text.
        const std::string error = called != 0 ? budget.describe(message) : message != nullptr ? message : "";
        reportScriptError(error.c_str(), text);
        engine.lua_settop(state, base);
        throw std::runtime_error(error);
    }
    // loadChunk pushed its arguments from this same list, so the count matches the values above
    // the chunk; the list must not change in between.
    const int arguments = static_cast<int>(localValues.size());
    startCounter = Platform::Os::performanceCounter();
    Lua::lua_State* running = state;
    const LuaBase& lua = engine;
    int status = 0;
    try {
        status = System::guardedCall(
            [&lua, running, arguments, results] { return lua.lua_pcall(running, arguments, results, 0); },
            "lua.pcall", place);
    } catch (const std::runtime_error& e) {
        // A fault inside a module function: the guard's text names neither it nor the script's line.
        const std::string call = ScriptModuleService::takeUnfinishedCall();
        if (call.empty()) {
            throw;
        }
        throw std::runtime_error(e.what() + call);
    }
    // A Lua error raised inside a module call ends it too.
    ScriptModuleService::takeUnfinishedCall();
    if (status != 0) {
        // The text is built before the pop below, while the message is still on the stack.
        const std::string error = budget.describe(engine.toString(state, -1));
        reportScriptError(error.c_str(), text);
        engine.pop(state);
        throw std::runtime_error(error);
    }
}

void LuaInstance::publishVariables()
{
    setPackagePath();
    setScriptVariables();
    loadObjectVariables();
}

void LuaInstance::storeVariables()
{
    storeObjectVariables();
}

// Stops standard exceptions before they reach Lua's C frames. The text is copied into the
// ProtectedCall, which lives in protect's frame and so outlasts the exception object.
int LuaInstance::runProtected(Lua::lua_State* state)
{
    auto* call = static_cast<ProtectedCall*>(Script::lua().lua_touserdata(state, 1));
    try {
        (call->self->*call->body)();
    } catch (const std::exception& e) {
        call->failed = true;
        std::snprintf(call->error, sizeof call->error, "%s", e.what());
    }
    return 0;
}

// Runs a member function inside lua_pcall, so that a Lua error in it comes back as a status
// instead of reaching Lua's panic function. Lua errors arrive through that status and C++
// exceptions through call.failed; both leave as std::runtime_error.
void LuaInstance::protect(void (LuaInstance::*body)(), const Script::RunBudget& budget)
{
    ProtectedCall call{this, body, false, {}};
    pushHostFunction(&LuaInstance::runProtected);
    engine.lua_pushlightuserdata(state, &call);
    if (engine.lua_pcall(state, 1, 0, 0) != 0) {
        const std::string error = budget.describe(engine.toString(state, -1));
        engine.pop(state);
        throw std::runtime_error(error);
    }
    if (call.failed) {
        throw std::runtime_error(call.error);
    }
}

// The order matters: publishing writes the prelude, which must be read before the chunk runs, and
// the object variables are stored back just when the chunk succeeded, as run throws otherwise.
void LuaInstance::executeEffect(const std::string& text)
{
    engine.lua_settop(state, 0);
    Script::textSetting() = Script::TextSetting{};
    const Script::RunBudget budget(engine, state, engine.getMeter(state));
    protect(&LuaInstance::publishVariables, budget);
    const std::string& prelude = Script::variablePrelude();
    // A copy, because a nested effect run on this thread rewrites the prelude. The prelude adds no
    // line break of its own, so the script's line numbers hold unless a header default spans
    // lines.
    const std::string loaded = prelude.empty() ? text : prelude + text;
    // The file's name is given when the text is the resource's own; other text goes unnamed and
    // then serves as its own chunk name.
    const std::string name = scriptResource != nullptr && !scriptResource->path.empty() && text == scriptResource->text
                                 ? fileChunkName(scriptResource->path, scriptResource->name)
                                 : std::string();
    run(loaded, name, 0, "Plugin::LuaInstance::executeEffect", budget);
    protect(&LuaInstance::storeVariables, budget);
    Render::RenderVideoTargetObject& context = getRenderVideoTarget();
    // With no frame buffer on the target, a drawn image passes its size to the anchors and is then
    // released.
    if (!context.frameBuffer && drawn && image) {
        context.callOutputAnchors(static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height));
        image.reset();
    }
}

// Publishes no items or object variables; the package paths are the one thing set before the chunk
// runs.
double LuaInstance::executeMovement(const std::string& text)
{
    engine.lua_settop(state, 0);
    const Script::RunBudget budget(engine, state, engine.getMeter(state));
    protect(&LuaInstance::setPackagePath, budget);
    const std::string name = movement != nullptr && !movement->path.empty() && text == movement->scriptText
                                 ? fileChunkName(movement->path, movement->scriptName)
                                 : std::string();
    run(text, name, 1, "Plugin::LuaInstance::executeMovement", budget);
    // The stack was emptied at the start and run removes what it pushed, so the one result is at
    // index 1. A nil or non-numeric result reads as 0.
    return engine.lua_tonumber(state, 1);
}

void LuaInstance::reportScriptError(const char* message, const std::string& loadedText) const
{
    const std::string whole = message != nullptr ? message : "";
    const auto logWhole = [&] { System::Log::scriptW(getScriptName().c_str(), L"%s", System::utf8ToWide(whole).c_str()); };
    // The chunk name: brackets counted until they balance.
    std::size_t i = 0;
    int depth = 0;
    // Counting the depth passes over brackets inside the name: in "[a[1].anm2]:5:" the name ends
    // at the second "]", where the depth is 0 again.
    for (; i < whole.size(); ++i) {
        if (whole[i] == '[') {
            ++depth;
        } else if (whole[i] == ']') {
            if (--depth == 0) {
                ++i;
                break;
            }
        }
    }
    if (i >= whole.size() || whole[i] != ':') {
        logWhole();
        return;
    }
    ++i;
    while (i < whole.size() && whole[i] == ' ') {
        ++i;
    }
    const std::size_t numberStart = i;
    while (i < whole.size() && whole[i] != ':' && static_cast<unsigned char>(whole[i]) >= 0x20) {
        ++i;
    }
    std::string number = whole.substr(numberStart, i - numberStart);
    while (!number.empty() && number.back() == ' ') {
        number.pop_back();
    }
    if (i < whole.size() && whole[i] == ':') {
        ++i;
    }
    while (i < whole.size() && static_cast<unsigned char>(whole[i]) > 0x20) {
        ++i;
    }
    if (i < whole.size() && whole[i] == ' ') {
        ++i;
    }
    if (i >= whole.size()) {
        logWhole();
        return;
    }
    errno = 0;
    char* end = nullptr;
    const long line = std::strtol(number.c_str(), &end, 10);
    // An empty number, trailing characters or a value outside int means the message did not have
    // the expected form.
    if (number.empty() || *end != 0 || errno == ERANGE || line > INT_MAX || line < INT_MIN) {
        logWhole();
        return;
    }
    std::string out = whole.substr(i);
    std::size_t position = 0;
    for (long skip = line - 2; skip > 0 && position < loadedText.size(); --skip) {
        while (position < loadedText.size() && !isLineEnd(loadedText[position])) {
            ++position;
        }
        if (position < loadedText.size()) {
            position = skipLineEnd(loadedText, position);
        }
    }
    // Shows at most three lines, fewer near the end of the text. skipLineEnd reads the character
    // it is given, so it is not called when stop has reached the end.
    for (int shown = 0; shown < 3 && position < loadedText.size(); ++shown) {
        std::size_t stop = position;
        while (stop < loadedText.size() && !isLineEnd(loadedText[stop])) {
            ++stop;
        }
        out += "\r\n> ";
        out += loadedText.substr(position, stop - position);
        position = stop < loadedText.size() ? skipLineEnd(loadedText, stop) : stop;
    }
    System::Log::scriptW(getScriptName().c_str(), L"%s", System::utf8ToWide(out).c_str());
}

}  // namespace Plugin
