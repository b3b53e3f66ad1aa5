#include "script/LuaInstance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <climits>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/filter/ScriptEdit.h"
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
#include "effect/script/ScriptMovement.h"
#include "media/ResourceBuffer.h"
#include "platform/os/Machine.h"
#include "render/RenderVideoTargetObject.h"
#include "script/LuaBase.h"
#include "script/ScriptLock.h"

namespace Plugin {

std::string formatFixed6(double value)
{
    // Most values are small: scaled to millionths they round as printf rounds the
    // exact binary value, unless they lie next to a tie, which the exact path takes.
    // printf alone was most of a run's own time.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e6) {
        const double scaled = magnitude * 1e6;
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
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

void appendEscaped(std::string& out, const std::string& text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\\n";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    out += '"';
}

// A string item's stored value uses Lua's escapes and stays as written, but a
// quote or a line break must not end the string: either would let the rest run
// as code.
void appendStringValue(std::string& out, const std::string& text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            const bool escapes = i + 1 < text.size() && text[i + 1] != '\r' && text[i + 1] != '\n';
            if (escapes) {
                out += c;
                out += text[++i];
            } else {
                out += "\\\\";
            }
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\\n";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    out += '"';
}

namespace {

std::string formatNumber(double value)
{
    return formatFixed6(value);
}

std::string formatColor(const Effect::EffectItemColor& color)
{
    return formatNumber((color.red << 16) | (color.green << 8) | color.blue);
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

LuaInstance::LuaInstance(LuaBase& engine, Effect::EffectBase& runner, Render::RenderVideoTargetObject& context)
    : engine(engine)
{
    renderContext = &context;
    renderTarget = &context;
    effect = &runner;
    if (auto* script = dynamic_cast<Effect::ScriptEffect*>(&runner)) {
        scriptResource = script->getScriptResource().get();
    }
    engine.getLock().lock();
    locked = true;
    try {
        if (dynamic_cast<Effect::ScriptEdit*>(&runner) != nullptr) {
            state = engine.createLuaStateRestricted();
            ownState = true;
        } else {
            state = engine.createLuaState();
        }
    } catch (...) {
        engine.getLock().unlock();
        locked = false;
        throw;
    }
    enter();
}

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

void LuaInstance::enter()
{
    Script::CurrentRun& current = Script::currentRun();
    saved = current;
    current.binding = &engine;
    current.instance = this;
}

LuaInstance::~LuaInstance()
{
    if (ownState) {
        engine.lua_close(state);
    } else {
        engine.releaseLuaState();
    }
    Script::currentRun() = saved;
    if (locked) {
        engine.getLock().unlock();
    }
}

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

void LuaInstance::VariableAccessSection::end()
{
    instance.engine.pop(instance.state);
}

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

void LuaInstance::setScriptVariables()
{
    VariableAccessSection section(*this);
    std::string& prelude = Script::variablePrelude();
    prelude.clear();
    Effect::EffectBase& runner = getEffect();
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&runner);
    if (script == nullptr) {
        section.end();
        return;
    }
    for (const auto& [key, item] : script->scriptItems) {
        const bool code = !key.empty() && key[0] == '@';
        const std::string name = code ? key.substr(1) : key;
        // Prelude value text; empty: nothing for the prelude.
        std::string value;
        bool statement = code;
        using namespace Effect::EffectItemType;
        switch (item->typeCode) {
        case Number: {
            const double number = static_cast<const Effect::EffectItemNumber&>(*item).getValue(*renderContext);
            if (code) {
                value = formatNumber(number);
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
                value = on ? "1" : "0";
            } else {
                value = on ? "true" : "false";
            }
            break;
        }
        case Text:
            appendEscaped(value, System::wideToUtf8(static_cast<const Effect::EffectItemText&>(*item).text));
            statement = true;
            break;
        case String:
            appendStringValue(value, System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).value));
            statement = true;
            break;
        case ScriptString:
            appendEscaped(value, System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).value));
            statement = true;
            break;
        case ScriptCode:
            value = System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).value);
            if (value.empty()) {
                value = "nil";
            }
            statement = true;
            break;
        case ScriptTable:
            value = "{" + System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).value) + "}";
            statement = true;
            break;
        case File:
            if (code) {
                appendEscaped(value, System::wideToUtf8(static_cast<const Effect::EffectItemFile&>(*item).path));
            }
            break;
        case Folder:
            if (code) {
                appendEscaped(value, System::wideToUtf8(static_cast<const Effect::EffectItemFolder&>(*item).path));
            }
            break;
        case Color:
            if (code) {
                value = formatColor(static_cast<const Effect::EffectItemColor&>(*item));
            }
            break;
        case ColorOptional:
            if (code) {
                const auto& color = static_cast<const Effect::EffectItemColor&>(*item);
                value = color.unset ? "nil" : formatColor(color);
            }
            break;
        case Select:
            if (code) {
                value = formatNumber(static_cast<const Effect::EffectItemSelect&>(*item).value);
            }
            break;
        case FontSelect:
            if (code) {
                const auto& font = static_cast<const Effect::EffectItemFontSelect&>(*item);
                const auto& names = Effect::EffectItemFontSelect::getFontList().getNames();
                const auto found = names.find(font.value);
                appendEscaped(value, found != names.end() ? System::wideToUtf8(found->second) : std::string());
            }
            break;
        case ScriptFigureSelect:
            if (code) {
                const auto& figure = static_cast<const Effect::EffectItemComboFile&>(*item);
                appendEscaped(value, System::wideToUtf8(figure.index < 0 ? figure.path : figure.getName()));
            }
            break;
        case CheckSection: {
            const auto& bits = static_cast<const Effect::EffectItemCheckSection&>(*item).values;
            const std::int32_t index = renderContext->sectionTime.index;
            const bool on = index >= 0 && index < static_cast<std::int32_t>(bits.size()) && bits[index];
            value = on ? "true" : "false";
            break;
        }
        case Data:
        case NumberGroup:
        case GroupLabel:
        case Separator:
            break;
        default:
            throw System::makeException("Plugin::LuaInstance::setScriptVariables", "not implement.");
        }
        if (statement && !value.empty()) {
            prelude += name;
            prelude += '=';
            prelude += value;
            prelude += ';';
        }
    }
    section.end();
}

void LuaInstance::setPackagePath()
{
    if (ownState) {
        return;
    }
    const std::string folder = System::toNarrowAnsi(getScriptFolder());
    const struct {
        const char* field;
        std::string value;
    } paths[] = {{"path", folder + "/?.lua"}, {"cpath", folder + "/?.so"}};
    for (const auto& path : paths) {
        engine.lua_getfield(state, LUA_GLOBALSINDEX, "package");
        if (engine.lua_type(state, -1) == LUA_TTABLE) {
            engine.lua_pushstring(state, path.value.c_str());
            engine.lua_setfield(state, -2, path.field);
        }
        engine.pop(state);
    }
}

void LuaInstance::run(const std::string& text, int results, const char* place)
{
    if (engine.luaL_loadstring(state, text.c_str()) != 0) {
        const char* message = engine.toString(state, -1);
        const std::string error = message != nullptr ? message : "";
        reportScriptError(error.c_str(), text);
        engine.pop(state);
        throw std::runtime_error(error);
    }
    startCounter = Platform::Os::performanceCounter();
    Lua::lua_State* running = state;
    const LuaBase& lua = engine;
    const int status = System::guardedCall([&lua, running, results] { return lua.lua_pcall(running, 0, results, 0); },
                                           "lua.pcall", place);
    if (status != 0) {
        const char* message = engine.toString(state, -1);
        const std::string error = message != nullptr ? message : "";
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

void LuaInstance::protect(void (LuaInstance::*body)())
{
    ProtectedCall call{this, body, false, {}};
    engine.lua_pushcclosure(state, &LuaInstance::runProtected, 0);
    engine.lua_pushlightuserdata(state, &call);
    if (engine.lua_pcall(state, 1, 0, 0) != 0) {
        const char* message = engine.toString(state, -1);
        const std::string error = message != nullptr ? message : "";
        engine.pop(state);
        throw std::runtime_error(error);
    }
    if (call.failed) {
        throw std::runtime_error(call.error);
    }
}

void LuaInstance::executeEffect(const std::string& text)
{
    engine.lua_settop(state, 0);
    Script::textSetting() = Script::TextSetting{};
    protect(&LuaInstance::publishVariables);
    const std::string& prelude = Script::variablePrelude();
    const std::string loaded = prelude.empty() ? text : prelude + text;
    run(loaded, 0, "Plugin::LuaInstance::executeEffect");
    protect(&LuaInstance::storeVariables);
    Render::RenderVideoTargetObject& context = getRenderVideoTarget();
    if (!context.frameBuffer && drawn && image) {
        context.callOutputAnchors(static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height));
        image.reset();
    }
}

double LuaInstance::executeMovement(const std::string& text)
{
    engine.lua_settop(state, 0);
    protect(&LuaInstance::setPackagePath);
    run(text, 1, "Plugin::LuaInstance::executeMovement");
    return engine.lua_tonumber(state, 1);
}

void LuaInstance::reportScriptError(const char* message, const std::string& loadedText) const
{
    const std::string whole = message != nullptr ? message : "";
    const auto logWhole = [&] { System::Log::scriptW(getScriptName().c_str(), L"%s", System::utf8ToWide(whole).c_str()); };
    // The chunk name: brackets counted until they balance.
    std::size_t i = 0;
    int depth = 0;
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
