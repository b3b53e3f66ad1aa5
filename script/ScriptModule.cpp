#include "script/ScriptModule.h"

#include <exception>
#include <utility>

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/Library.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandleList.h"

namespace Plugin {

namespace {

constexpr const char* kPlace = "Plugin::ScriptModule::ScriptModule";

std::wstring stemOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos) {
        name.resize(dot);
    }
    return name;
}

}  // namespace

std::wstring ScriptModule::toWide(const char16_t* text)
{
    return utf16ToWide(text);
}

ScriptModule::ScriptModule(const std::wstring& path)
{
    System::Log::infoW(kPlace, L"LoadLibrary: %s", path.c_str());
    library = Platform::Os::openLibraryFile(System::wideToUtf8(path));
    if (library == nullptr) {
        throw System::makeLastErrorException("LoadLibrary", kPlace);
    }
    try {
        ModuleService::InitializePlugin(library, path);
        started = true;
        void* proc = Platform::Os::librarySymbol(library, "GetScriptModuleTable");
        if (proc == nullptr) {
            throw System::makeLastErrorException("GetProcAddress", kPlace);
        }
        const auto getTable = reinterpret_cast<SCRIPT_MODULE_TABLE* (*)()>(proc);
        const SCRIPT_MODULE_TABLE* table =
            System::guardedCall([getTable] { return getTable(); }, "(SCRIPT_MODULE_TABLE * (*)())proc", kPlace,
                                path.c_str());
        readTable(table, path);
    } catch (...) {
        release();
        throw;
    }
}

ScriptModule::ScriptModule(const SCRIPT_MODULE_TABLE* table, const std::wstring& pluginPath)
{
    readTable(table, pluginPath);
}

ScriptModule::~ScriptModule()
{
    try {
        release();
    } catch (const std::exception& e) {
        System::Log::error("Plugin::ScriptModule::~ScriptModule", "%s", e.what());
    }
}

void ScriptModule::readTable(const SCRIPT_MODULE_TABLE* table, const std::wstring& path)
{
    // The table lives in the module's memory: a bad pointer faults inside the guard.
    System::guardedCall(
        [&] {
            if (table == nullptr) {
                throw System::makeException(kPlace, "script module table is null.");
            }
            name = stemOf(path);
            information = toWide(table->information);
            functions.clear();
            for (const SCRIPT_MODULE_FUNCTION* entry = table->functions; entry != nullptr && entry->name != nullptr;
                 ++entry) {
                functions.push_back(*entry);
            }
        },
        "initializeScriptModule", kPlace, path.c_str());
}

void ScriptModule::release()
{
    if (library == nullptr) {
        return;
    }
    void* held = library;
    library = nullptr;
    // The library is unloaded even when its end fails; the failure is raised after.
    std::exception_ptr failure;
    try {
        if (std::exchange(started, false)) {
            ModuleService::UninitializePlugin(held);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!Platform::Os::closeLibrary(held)) {
        throw System::makeLastErrorException("FreeLibrary", "Plugin::ScriptModule::~ScriptModule");
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace Plugin
