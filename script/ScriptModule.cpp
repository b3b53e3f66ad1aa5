/*
 * Turns a script module's table, fetched from a library it loads or handed in by a caller, into a
 * name, an information text and a list of function entries. Both constructors end in readTable,
 * which does its reading inside a guarded call. The entries are copied but the name texts they
 * point to are not, so the library has to stay loaded for as long as the entries are used.
 */
#include "script/ScriptModule.h"

#include "core/Exception.h"
#include "core/GuardedCall.h"
#include "core/Text.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginLibrary.h"

namespace Plugin {

namespace {

constexpr const char* kPlace = "Plugin::ScriptModule::ScriptModule";

std::wstring stemOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // Only the last dot counts: "b.c.mod2" gives "b.c", and a name without a dot stays whole.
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
    : library(std::make_unique<PluginLibrary>(path, "GetScriptModuleTable", kPlace, "Plugin::ScriptModule::~ScriptModule"))
{
    readTable(library->fetchTable<SCRIPT_MODULE_TABLE>("(SCRIPT_MODULE_TABLE * (*)())proc"), path);
}

ScriptModule::ScriptModule(const SCRIPT_MODULE_TABLE* table, const std::wstring& pluginPath)
{
    readTable(table, pluginPath);
}

// Defined here because unique_ptr needs the complete PluginLibrary to delete it, and the header
// only declares that class.
ScriptModule::~ScriptModule() = default;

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
            // The entry with a null name ends the list; a null list gives a module without
            // functions.
            for (const SCRIPT_MODULE_FUNCTION* entry = table->functions; entry != nullptr && entry->name != nullptr;
                 ++entry) {
                functions.push_back(*entry);
            }
        },
        "initializeScriptModule", kPlace, path.c_str());
}

}  // namespace Plugin
