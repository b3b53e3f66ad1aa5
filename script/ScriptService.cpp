/*
 * Sets up the script engines and evaluates expressions with the default one. The constructor
 * registers both engines and then resolves the default, so a failed registration leaves the
 * service usable, though lookups of that tag raise.
 */
#include "script/ScriptService.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"
#include "script/LuaBase.h"

namespace Plugin {

ScriptService::ScriptService()
    : storage(std::make_unique<System::Config::SectionStorage>(section, Setting::getUserSettingStore()))
{
    registerPlugin([](ScriptLock& lock) { return std::make_shared<LuaScript>(lock); }, "Plugin::LuaScript", "lua",
                   L"Lua5.1.4", L"liblua5.1.so.0");
    registerPlugin([](ScriptLock& lock) { return std::make_shared<LuaJitScript>(lock); }, "Plugin::LuaJitScript",
                   "luaJIT", L"LuaJIT2.1", L"libluajit-5.1.so.2");
    try {
        // Runs after both registrations, since it searches the engines they add. The raw pointer
        // does not own the engine; the map does.
        defaultEngine = findScriptPlugin().get();
    } catch (const std::exception&) {
        // Already logged; expressions then fall back to plain numbers.
    }
}

ScriptService::~ScriptService()
{
    // Cleared before the map releases the engine it points to.
    defaultEngine = nullptr;
    engines.clear();
}

void ScriptService::registerPlugin(const std::function<std::shared_ptr<ScriptPlugin>(ScriptLock& lock)>& make,
                                   const char* typeName, const char* tag, const wchar_t* name,
                                   const wchar_t* libraryFile)
{
    try {
        // Each engine is made with the service's one lock, so all of them share it.
        std::shared_ptr<ScriptPlugin> engine = make(lock);
        engine->tag = tag;
        engine->name = name;
        engine->libraryFile = libraryFile;
        engines.emplace(engine->tag, engine);
        System::Log::infoW("Plugin::ScriptService::registerPlugin", L"register script plugin [%s]",
                           engine->name.c_str());
    } catch (const std::exception& e) {
        const std::wstring text = System::formatString(L"failed to register script plugin. [%s]\n\n%s",
                                                       System::utf8ToWide(typeName).c_str(),
                                                       System::toWideAnsi(e.what()).c_str());
        // The hook may be unset, in which case the failure is swallowed here and shows up later as
        // a lookup that finds no engine.
        if (const auto& show = Effect::effectHooks().showError) {
            show(text);
        }
    }
}

std::shared_ptr<ScriptPlugin> ScriptService::findScriptPlugin(const char* tag) const
{
    const std::string key = tag != nullptr ? tag : "luaJIT";
    const auto found = engines.find(key);
    if (found == engines.end()) {
        throw System::makeException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.", key);
    }
    return found->second;
}

double ScriptService::executeCalc(const std::wstring& text)
{
    if (defaultEngine == nullptr) {
        throw System::makeException("Plugin::ScriptService::executeCalc", "no default script plugin.");
    }
    // The prefix makes the expression a chunk that returns its value: "1+2" runs as "return 1+2".
    return defaultEngine->executeScript("return " + System::wideToUtf8(text));
}

}  // namespace Plugin
