#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quelmo2_script_module.h"

namespace Plugin {

class PluginLibrary;

// One module's functions, read once from its table. Owns the library it came
// from (none for a module handed over by a general plug-in).
class ScriptModule {
public:
    // Loads the file (a full path) and reads its table; raises on any failure,
    // having released the library.
    explicit ScriptModule(const std::wstring& path);
    // A table handed over by a general plug-in; the name is the plug-in's file name.
    ScriptModule(const SCRIPT_MODULE_TABLE* table, const std::wstring& pluginPath);
    // A library that will not unload is logged: nothing can be done about it here.
    ~ScriptModule();
    ScriptModule(const ScriptModule&) = delete;
    ScriptModule& operator=(const ScriptModule&) = delete;

    // A module's UTF-16 text; null gives an empty text.
    static std::wstring toWide(const char16_t* text);

    std::wstring name;
    std::wstring information;
    // The name texts stay in the module's memory.
    std::vector<SCRIPT_MODULE_FUNCTION> functions;

private:
    void readTable(const SCRIPT_MODULE_TABLE* table, const std::wstring& path);
    std::unique_ptr<PluginLibrary> library;
};

}  // namespace Plugin
