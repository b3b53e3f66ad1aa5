/*
 * Opens a Lua library at run time and resolves its exports into the object's function pointers. A
 * failure on the way goes through freeModule before the error is raised, and both methods tell
 * from the module handle alone whether a library is open.
 */
#include "script/LuaModule.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/Library.h"

namespace Plugin {

void LuaModule::loadModule(const std::wstring& fileName)
{
    static constexpr const char* kPlace = "Plugin::LuaModule::loadModule";
    if (module != nullptr) {
        return;
    }
    const std::string name = System::toNarrowAnsi(fileName);
    System::Log::info(kPlace, "load script module [%s]", name.c_str());
    try {
        // The bare soname only: the loader's own search, never the current or program folder.
        module = Platform::Os::openLibrary(name);
        if (module == nullptr) {
            throw System::makeLastErrorException("LoadLibrary", kPlace);
        }
        // In table order; the names after a missing one are not looked up.
        const auto lookup = [this](const char* name) {
            void* address = Platform::Os::librarySymbol(module, name);
            if (address == nullptr) {
                throw System::makeLastErrorException("GetProcAddress", kPlace);
            }
            return address;
        };
#define QV_LUA_FUNCTION(name) name = reinterpret_cast<decltype(name)>(lookup(#name));
#include "script/LuaFunctionNames.inc"
#undef QV_LUA_FUNCTION
        // Looked up without the lambda, so a library that lacks this export still loads and the
        // pointer stays null.
        luaJIT_setmode = reinterpret_cast<decltype(luaJIT_setmode)>(Platform::Os::librarySymbol(module, "luaJIT_setmode"));
    } catch (const std::exception& e) {
        // Does nothing when openLibrary itself failed, as module is then null. If closing fails
        // here, its own exception replaces the one being handled.
        freeModule();
        throw std::runtime_error(e.what());
    }
}

void LuaModule::freeModule()
{
    if (module == nullptr) {
        return;
    }
    System::Log::info("Plugin::LuaModule::freeModule", "free script module");
    if (!Platform::Os::closeLibrary(module)) {
        throw System::makeLastErrorException("FreeLibrary", "Plugin::LuaModule::freeModule");
    }
    module = nullptr;
    luaJIT_setmode = nullptr;
}

}  // namespace Plugin
