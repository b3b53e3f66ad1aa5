#pragma once

namespace Plugin {

// Stand-in: no script module is loaded yet. Start-up creates and releases it in its place.
class ScriptModuleService {
public:
    ScriptModuleService();
    ~ScriptModuleService();
    ScriptModuleService(const ScriptModuleService&) = delete;
    ScriptModuleService& operator=(const ScriptModuleService&) = delete;
};

}  // namespace Plugin
