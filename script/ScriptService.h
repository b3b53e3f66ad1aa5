#pragma once

namespace Plugin {

// Stand-in: no script engine is registered yet. Start-up creates and releases it in its place.
class ScriptService {
public:
    ScriptService();
    ~ScriptService();
    ScriptService(const ScriptService&) = delete;
    ScriptService& operator=(const ScriptService&) = delete;
};

}  // namespace Plugin
