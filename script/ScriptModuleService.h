#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/EffectService.h"
#include "script/LuaModule.h"
#include "quelmo2_script_module.h"

namespace Plugin {

class ModuleService;
class ScriptModule;

using ModuleInfoEntry = Effect::ModuleInfo;

// The script modules: trusted "*.mod2" files of the script folder and its
// sub-folders, and tables handed over by general plug-ins at start-up. Scripts
// reach them through obj.module.
class ScriptModuleService {
public:
    // Finds the trust list itself; none refuses every file.
    ScriptModuleService();
    // Scans the script folder, asking the trust list per file.
    explicit ScriptModuleService(ModuleService* trust);
    ~ScriptModuleService();
    ScriptModuleService(const ScriptModuleService&) = delete;
    ScriptModuleService& operator=(const ScriptModuleService&) = delete;

    // Failures are shown and the module skipped.
    void registerPlugin(const std::wstring& path);
    void registerPlugin(const SCRIPT_MODULE_TABLE* table, const std::wstring& pluginPath);

    // Modules with an information text, as rows of the module list.
    std::vector<ModuleInfoEntry> getModuleInfoList() const;

    // Null when absent; names compare exactly.
    std::shared_ptr<ScriptModule> findModule(const std::wstring& name) const;

    // obj.module(name): a table of the module's functions.
    static int moduleFunction(Lua::lua_State* state);
    // The C function behind every module function; its upvalue is the entry.
    static int callModuleFunction(Lua::lua_State* state);
    // The host table every module function gets.
    static SCRIPT_MODULE_CALL* getCallTable();
    // The module function a processor fault left unfinished, and the place of the script that
    // called it, as sections to append to the fault's text; empty when no call is unfinished.
    // Forgets the call either way: every run calls this when its script ends.
    static std::string takeUnfinishedCall();

private:
    void insertModule(const std::shared_ptr<ScriptModule>& module);

    ModuleService* trust = nullptr;
    std::unordered_map<std::wstring, std::shared_ptr<ScriptModule>> modules;
};

}  // namespace Plugin
