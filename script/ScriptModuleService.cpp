/*
 * Keeps the registered script modules by name and carries calls from Lua into their native
 * functions and back. moduleFunction gives a script a table of closures, each bound to one
 * function entry. callModuleFunction fills the one shared call context, runs the native function
 * with callTable and turns what it left behind into Lua results or a Lua error. The functions in
 * callTable know the running call only through that context, so they give zero, null or nothing
 * while its state is null. takeUnfinishedCall reads the same context to name a call that never
 * came back.
 */
#include "script/ScriptModuleService.h"

#include <deque>
#include <stdexcept>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectHooks.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginLibrary.h"
#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptModule.h"

namespace Plugin {

namespace {

constexpr int kScriptModuleType = 5;

// Falls back to the error log while no dialog hook is set, so a failed registration leaves a trace
// either way.
void showError(const std::wstring& text)
{
    if (const auto& show = Effect::effectHooks().showError) {
        show(text);
    } else {
        System::Log::errorW("Dialog::showError", L"show error dialog.\n%s", text.c_str());
    }
}

// The one module call in progress: calls do not nest, since a module cannot call
// back into Lua, and scripts run one at a time under the script lock.
struct CallContext {
    // Null once the function has returned.
    Lua::lua_State* state = nullptr;
    // Stays set after a normal return, so it takes a non-null state as well to mean that a call is
    // unfinished.
    const SCRIPT_MODULE_FUNCTION* entry = nullptr;
    const LuaModule* lua = nullptr;
    int argCount = 0;
    // Goes up by one with each value pushed for the script and must match the stack, since Lua
    // takes this many values from the top.
    int results = 0;
    // When not empty, the call fails once the function has returned, whatever results it pushed.
    std::string error;
    // Texts converted from fields and elements, whose Lua values are popped again.
    std::deque<std::string> texts;
};

CallContext& context()
{
    static CallContext call;
    return call;
}

// The Lua position of an argument, or 0 outside the call's arguments.
int argumentAt(int index)
{
    const CallContext& c = context();
    return c.state != nullptr && index >= 0 && index < c.argCount ? index + 1 : 0;
}

// A table argument's Lua position, or 0: nothing but raw reads touches a table,
// so no metamethod and no Lua error can run inside a module's frame.
int tableAt(int index)
{
    const int at = argumentAt(index);
    return at != 0 && context().lua->lua_type(context().state, at) == LUA_TTABLE ? at : 0;
}

// On true exactly one value, nil for a missing field, lies on top of the stack and the caller has
// to pop it; on false the stack is as it was.
bool pushField(int index, const char* key)
{
    const int at = tableAt(index);
    if (at == 0 || key == nullptr) {
        return false;
    }
    CallContext& c = context();
    // The raw read replaces the key with its value, so the stack grows by one in all. The table's
    // position counts from the bottom and stays right after the push.
    c.lua->lua_pushstring(c.state, key);
    c.lua->lua_rawget(c.state, at);
    return true;
}

bool pushElement(int index, int position)
{
    const int at = tableAt(index);
    if (at == 0) {
        return false;
    }
    CallContext& c = context();
    // Modules count elements from 0 and Lua counts from 1: position 0 reads element 1.
    c.lua->lua_rawgeti(c.state, at, position + 1);
    return true;
}

// A value Lua cannot convert to a number reads as 0, so a missing field and a field holding 0 look
// the same to the module.
int popInt()
{
    CallContext& c = context();
    const int value = static_cast<int>(c.lua->lua_tointeger(c.state, -1));
    c.lua->pop(c.state);
    return value;
}

double popDouble()
{
    CallContext& c = context();
    const double value = c.lua->lua_tonumber(c.state, -1);
    c.lua->pop(c.state);
    return value;
}

// Lua's own truth rule applies: nil and false give false, while the number 0 gives true.
bool popBool()
{
    CallContext& c = context();
    const bool value = c.lua->lua_toboolean(c.state, -1) != 0;
    c.lua->pop(c.state);
    return value;
}

// A number is turned into text in its stack slot, which leaves the table's own value a number.
// Types that are neither string nor number, nil included, give null.
const char* popText()
{
    CallContext& c = context();
    const char* text = c.lua->lua_tolstring(c.state, -1, nullptr);
    const char* kept = nullptr;
    if (text != nullptr) {
        // The pop below may leave the Lua string without a reference, so the module gets a copy. A
        // deque does not move its elements when it grows at the end, which keeps the pointers
        // given out earlier in the call valid; the next call clears them. The copy ends at the
        // first zero byte.
        kept = c.texts.emplace_back(text).c_str();
    }
    c.lua->pop(c.state);
    return kept;
}

// Room for `slots` more values; a module that pushes past what Lua can hold
// fails its call instead of writing past the stack.
bool reserve(int slots)
{
    CallContext& c = context();
    if (c.state == nullptr) {
        return false;
    }
    if (c.lua->lua_checkstack(c.state, slots) == 0) {
        // An error the module raised earlier is kept, as it tells more than the full stack does.
        if (c.error.empty()) {
            c.error = "stack overflow";
        }
        return false;
    }
    return true;
}

int argCount() { return context().state != nullptr ? context().argCount : 0; }

int argInt(int index)
{
    const int at = argumentAt(index);
    return at != 0 ? static_cast<int>(context().lua->lua_tointeger(context().state, at)) : 0;
}

double argDouble(int index)
{
    const int at = argumentAt(index);
    return at != 0 ? context().lua->lua_tonumber(context().state, at) : 0.0;
}

// Needs no copy, unlike popText: the argument stays in its stack slot during the call and keeps
// the string alive. A number argument is turned into a string in that slot.
const char* argText(int index)
{
    const int at = argumentAt(index);
    return at != 0 ? context().lua->lua_tolstring(context().state, at, nullptr) : nullptr;
}

void* argData(int index)
{
    const int at = argumentAt(index);
    return at != 0 ? context().lua->lua_touserdata(context().state, at) : nullptr;
}

bool argBool(int index)
{
    const int at = argumentAt(index);
    return at != 0 && context().lua->lua_toboolean(context().state, at) != 0;
}

int argFieldInt(int index, const char* key) { return pushField(index, key) ? popInt() : 0; }
double argFieldDouble(int index, const char* key) { return pushField(index, key) ? popDouble() : 0.0; }
const char* argFieldText(int index, const char* key) { return pushField(index, key) ? popText() : nullptr; }
// The order matters: && stops when nothing was pushed, and popBool would otherwise remove a value
// that belongs to someone else.
bool argFieldBool(int index, const char* key) { return pushField(index, key) && popBool(); }

// For a table this is the element count, found without a metamethod; for a string it is the number
// of bytes.
int argLength(int index)
{
    const int at = argumentAt(index);
    return at != 0 ? static_cast<int>(context().lua->lua_objlen(context().state, at)) : 0;
}

int argElementInt(int index, int position) { return pushElement(index, position) ? popInt() : 0; }
double argElementDouble(int index, int position) { return pushElement(index, position) ? popDouble() : 0.0; }
const char* argElementText(int index, int position) { return pushElement(index, position) ? popText() : nullptr; }

// Each call adds one more result in call order: returnInt(3) followed by returnText("a") gives the
// script 3, "a".
void returnInt(int value)
{
    if (reserve(1)) {
        context().lua->lua_pushinteger(context().state, value);
        ++context().results;
    }
}

void returnDouble(double value)
{
    if (reserve(1)) {
        context().lua->lua_pushnumber(context().state, value);
        ++context().results;
    }
}

// A null text is pushed as nil and still counts as a result, so the results after it keep their
// places.
void returnText(const char* text)
{
    if (reserve(1)) {
        context().lua->lua_pushstring(context().state, text);
        ++context().results;
    }
}

void returnData(void* pointer)
{
    if (reserve(1)) {
        context().lua->lua_pushlightuserdata(context().state, pointer);
        ++context().results;
    }
}

void returnBool(bool value)
{
    if (reserve(1)) {
        context().lua->lua_pushboolean(context().state, value ? 1 : 0);
        ++context().results;
    }
}

// Pushes one table of count values, each stored by `store` (value on top of the table).
template <class Store>
void returnTable(int arrayCount, int fieldCount, int count, Store store)
{
    // One slot for the table and one for the value that is stored from the top of it.
    if (!reserve(2)) {
        return;
    }
    CallContext& c = context();
    c.lua->lua_createtable(c.state, arrayCount, fieldCount);
    for (int i = 0; i < count; ++i) {
        store(i);
    }
    // The whole table is one result, however many values it holds.
    ++c.results;
}

template <class Push, class Value>
void returnFields(const char** keys, const Value* values, int count, Push push)
{
    // Null arrays or a count of zero or less still return a table, an empty one, so the script
    // does not get nil in its place.
    const int n = keys != nullptr && values != nullptr && count > 0 ? count : 0;
    returnTable(0, n, n, [&](int i) {
        // Skips the pair before its value is pushed, which leaves the table on top for the next
        // one.
        if (keys[i] == nullptr) {
            return;
        }
        push(values[i]);
        // Takes the value off again, so the table is back on top. The table was just created and
        // has no metatable, so no metamethod can run here.
        context().lua->lua_setfield(context().state, -2, keys[i]);
    });
}

template <class Push, class Value>
void returnElements(const Value* values, int count, Push push)
{
    const int n = values != nullptr && count > 0 ? count : 0;
    returnTable(n, 0, n, [&](int i) {
        push(values[i]);
        // values[0] becomes element 1. A null text stores nil and so leaves a hole in the list.
        context().lua->lua_rawseti(context().state, -2, i + 1);
    });
}

void pushInt(int value) { context().lua->lua_pushinteger(context().state, value); }
void pushDouble(double value) { context().lua->lua_pushnumber(context().state, value); }
void pushText(const char* value) { context().lua->lua_pushstring(context().state, value); }
void pushBool(bool value) { context().lua->lua_pushboolean(context().state, value ? 1 : 0); }

void returnFieldsInt(const char** keys, const int* values, int count) { returnFields(keys, values, count, pushInt); }
void returnFieldsDouble(const char** keys, const double* values, int count)
{
    returnFields(keys, values, count, pushDouble);
}
void returnFieldsText(const char** keys, const char** values, int count)
{
    returnFields(keys, values, count, pushText);
}
void returnFieldsBool(const char** keys, const bool* values, int count)
{
    returnFields(keys, values, count, pushBool);
}
void returnElementsInt(const int* values, int count) { returnElements(values, count, pushInt); }
void returnElementsDouble(const double* values, int count) { returnElements(values, count, pushDouble); }
void returnElementsText(const char** values, int count) { returnElements(values, count, pushText); }
void returnElementsBool(const bool* values, int count) { returnElements(values, count, pushBool); }

// Only notes the text: the module's function runs on, and callModuleFunction raises the error
// after it returns. A second text replaces the first, and an empty one raises nothing.
void raiseModuleError(const char* text)
{
    if (context().state != nullptr && text != nullptr) {
        context().error = text;
    }
}

// Designated initializers have to follow the member order of SCRIPT_MODULE_CALL, so a new entry
// goes where the struct declares it. One table serves every module, because the data of a call is
// kept in context() and not here.
SCRIPT_MODULE_CALL callTable = {
    .arg_count = argCount,
    .arg_int = argInt,
    .arg_double = argDouble,
    .arg_text = argText,
    .arg_data = argData,
    .arg_field_int = argFieldInt,
    .arg_field_double = argFieldDouble,
    .arg_field_text = argFieldText,
    .arg_length = argLength,
    .arg_element_int = argElementInt,
    .arg_element_double = argElementDouble,
    .arg_element_text = argElementText,
    .return_int = returnInt,
    .return_double = returnDouble,
    .return_text = returnText,
    .return_data = returnData,
    .return_fields_int = returnFieldsInt,
    .return_fields_double = returnFieldsDouble,
    .return_fields_text = returnFieldsText,
    .return_elements_int = returnElementsInt,
    .return_elements_double = returnElementsDouble,
    .return_elements_text = returnElementsText,
    .raise_error = raiseModuleError,
    .arg_bool = argBool,
    .return_bool = returnBool,
    .arg_field_bool = argFieldBool,
    .return_elements_bool = returnElementsBool,
    .return_fields_bool = returnFieldsBool,
};

}  // namespace

ScriptModuleService::ScriptModuleService() : ScriptModuleService(System::Singleton<ModuleService>::getInstance()) {}

ScriptModuleService::ScriptModuleService(ModuleService* trustService) : trust(trustService)
{
    // Each path handed back goes through registerPlugin, which catches standard exceptions, so a
    // module that fails to load does not end the scan for the files after it.
    scanTrustedPluginFiles(System::FileName::expandedPath(L"%Script%"), L"*.mod2", trust,
                           "Plugin::ScriptModuleService::ScriptModuleService",
                           [this](const std::wstring& path) { registerPlugin(path); });
}

ScriptModuleService::~ScriptModuleService() = default;

void ScriptModuleService::registerPlugin(const std::wstring& path)
{
    try {
        // The module is complete before the map is touched: a constructor that throws leaves the
        // registered modules as they were.
        insertModule(std::make_shared<ScriptModule>(path));
    } catch (const std::exception& e) {
        showError(System::formatString(L"Failed to register script module.\n\n%s",
                                       System::toWideAnsi(e.what()).c_str()));
    }
}

void ScriptModuleService::registerPlugin(const SCRIPT_MODULE_TABLE* table, const std::wstring& pluginPath)
{
    try {
        insertModule(std::make_shared<ScriptModule>(table, pluginPath));
    } catch (const std::exception& e) {
        showError(System::formatString(L"Failed to register script module.\n\n%s",
                                       System::toWideAnsi(e.what()).c_str()));
    }
}

void ScriptModuleService::insertModule(const std::shared_ptr<ScriptModule>& module)
{
    // The first module to claim a name keeps it. Names carry neither folder nor extension, so
    // "a.mod2" in two sub-folders collides, as does a general plug-in whose file name has the same
    // stem.
    if (!modules.try_emplace(module->name, module).second) {
        // The newcomer is released with the last reference, after the message.
        showError(System::formatString(L"Failed to register script module. [%s]\n\n%s", module->name.c_str(),
                                       L"Duplicate effects with the same key exist."));
        return;
    }
    System::Log::infoW("Plugin::ScriptModuleService::registerPlugin", L"register script module [%s]",
                       module->name.c_str());
}

std::vector<ModuleInfoEntry> ScriptModuleService::getModuleInfoList() const
{
    const std::wstring label = ModuleService::getTranslatedTypeLabel(kScriptModuleType);
    std::vector<ModuleInfoEntry> rows;
    // The map is unordered, so the rows come in no particular order.
    for (const auto& [name, module] : modules) {
        if (!module->information.empty()) {
            rows.push_back({name, module->information, label, std::wstring(), kScriptModuleType});
        }
    }
    return rows;
}

std::shared_ptr<ScriptModule> ScriptModuleService::findModule(const std::wstring& name) const
{
    const auto found = modules.find(name);
    return found != modules.end() ? found->second : nullptr;
}

int ScriptModuleService::moduleFunction(Lua::lua_State* state)
{
    const std::wstring name = System::utf8ToWide(Script::checkString(state, 1));
    auto* service = System::Singleton<ScriptModuleService>::getInstance();
    const std::shared_ptr<ScriptModule> module = service != nullptr ? service->findModule(name) : nullptr;
    if (!module) {
        throw std::runtime_error("module not found");
    }
    const LuaModule& lua = Script::lua();
    lua.lua_createtable(state, 0, static_cast<int>(module->functions.size()));
    // The entries live as long as the service, which outlives every script run.
    for (SCRIPT_MODULE_FUNCTION& entry : module->functions) {
        const std::string key = System::wideToUtf8(ScriptModule::toWide(entry.name));
        // The closure holds just this address and no share in the module, so the functions vector
        // must not grow or be refilled once a script may have fetched it.
        lua.lua_pushlightuserdata(state, &entry);
        lua.lua_pushcclosure(state, &ScriptModuleService::callModuleFunction, 1);
        // Takes the closure off the stack and leaves the table on top. Of two functions with the
        // same name the later one wins.
        lua.lua_setfield(state, -2, key.c_str());
    }
    return 1;
}

int ScriptModuleService::callModuleFunction(Lua::lua_State* state)
{
    // Nothing with a destructor lives in this frame: luaL_error leaves it without unwinding.
    const LuaModule* lua = Script::currentRun().binding;
    // Without the binding not even a Lua error can be raised, so the script gets no values.
    if (lua == nullptr) {
        return 0;
    }
    const auto* entry = static_cast<const SCRIPT_MODULE_FUNCTION*>(lua->lua_touserdata(state, lua_upvalueindex(1)));
    if (entry == nullptr || entry->func == nullptr) {
        return lua->luaL_error(state, "undefine function");
    }
    CallContext& c = context();
    // A non-null state marks the call as running: the callTable functions work from here on, and
    // takeUnfinishedCall reports the call if the function never returns.
    c.state = state;
    c.entry = entry;
    c.lua = lua;
    // Read before the function pushes anything. It is the upper limit in argumentAt, which keeps
    // the results pushed above the arguments from being read as arguments.
    c.argCount = lua->lua_gettop(state);
    c.results = 0;
    c.error.clear();
    c.texts.clear();
    entry->func(&callTable);
    // Has to come before the error below, which jumps out of this function: a call that failed in
    // the ordinary way would otherwise be reported as unfinished.
    c.state = nullptr;
    if (!c.error.empty()) {
        // The text sits in the static context and not in this frame. Passing it through "%s" keeps
        // percent signs in a module's text from being read as format codes.
        return lua->luaL_error(state, "%s", c.error.c_str());
    }
    // The arguments may stay below the results: with 2 arguments and 3 results the stack holds 5
    // values, and Lua takes the top 3.
    return c.results;
}

SCRIPT_MODULE_CALL* ScriptModuleService::getCallTable() { return &callTable; }

std::string ScriptModuleService::takeUnfinishedCall()
{
    CallContext& c = context();
    Lua::lua_State* state = c.state;
    const SCRIPT_MODULE_FUNCTION* entry = c.entry;
    // Forgotten before the text is built, so a second call gives an empty text even if building
    // this one throws.
    c.state = nullptr;
    c.entry = nullptr;
    if (state == nullptr || entry == nullptr) {
        return {};
    }
    std::wstring owner;
    if (auto* service = System::Singleton<ScriptModuleService>::getInstance()) {
        for (const auto& [name, module] : service->modules) {
            const SCRIPT_MODULE_FUNCTION* first = module->functions.data();
            // An entry is traced to its module by address: it belongs to the one whose functions
            // vector contains it. When none does, owner stays empty and the function's name is
            // reported alone; otherwise the text reads like "noise.fill".
            if (entry >= first && entry < first + module->functions.size()) {
                owner = name + L".";
                break;
            }
        }
    }
    std::string text = "\n\n[Script Module]\n" + System::wideToUtf8(owner + ScriptModule::toWide(entry->name));
    // The state stopped inside the call: level 1 is the script that made it. Reading its
    // frames allocates nothing.
    lua_Debug caller{};
    // "S" fills short_src and "l" fills currentline. A frame without line information has -1
    // there, and the script section is then left out.
    if (c.lua->lua_getstack(state, 1, &caller) != 0 && c.lua->lua_getinfo(state, "Sl", &caller) != 0
        && caller.currentline > 0) {
        text += "\n\n[Script]\n" + std::string(caller.short_src) + ":" + std::to_string(caller.currentline);
    }
    return text;
}

}  // namespace Plugin
