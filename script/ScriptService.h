#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Config.h"
#include "script/ScriptBudget.h"
#include "script/ScriptLock.h"
#include "script/ScriptPlugin.h"

namespace Plugin {

// Owns the script engines by tag and the one lock every script runs under.
// Registers "lua" and "luaJIT" when created; loads no library until a script runs.
class ScriptService {
public:
    ScriptService();
    ~ScriptService();
    ScriptService(const ScriptService&) = delete;
    ScriptService& operator=(const ScriptService&) = delete;

    // Adds an engine under its tag; the first of a tag stays. Failures are shown, never raised.
    void registerPlugin(const std::function<std::shared_ptr<ScriptPlugin>(ScriptLock& lock)>& make,
                        const char* typeName, const char* tag, const wchar_t* name, const wchar_t* libraryFile);
    // No tag means "luaJIT".
    std::shared_ptr<ScriptPlugin> findScriptPlugin(const char* tag = nullptr) const;
    // Evaluates an arithmetic expression with the default engine; raises on any failure.
    double executeCalc(const std::wstring& text);

    ScriptLock& getLock() { return lock; }

private:
    // Section "Script": the bounds of every run.
    System::Config::Section section{"Script"};
    System::Config::Int instructionLimitParameter{section, "InstructionLimit",
                                                  Script::runLimits().instructionMillions, 1000};
    System::Config::Int memoryLimitParameter{section, "MemoryLimit", Script::runLimits().memoryMegabytes, 512};
    // Milliseconds.
    System::Config::Int timeLimitParameter{section, "TimeLimit", Script::runLimits().timeMilliseconds, 10000};
    std::unique_ptr<System::Config::SectionStorage> storage;

    ScriptLock lock;
    std::unordered_map<std::string, std::shared_ptr<ScriptPlugin>> engines;
    ScriptPlugin* defaultEngine = nullptr;
};

}  // namespace Plugin
