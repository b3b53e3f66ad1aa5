#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/EventService.h"

namespace Plugin {

class PluginLibrary;
struct CommonConfigEntry;

// One loaded general plug-in. Its event listeners leave with it.
class CommonPlugin : public Event::EventInstance {
public:
    // Loads and starts the module and reads its optional name table; raises on failure.
    explicit CommonPlugin(const std::wstring& path);
    // Runs the module's end and unloads it; a failure is logged.
    ~CommonPlugin();
    CommonPlugin(const CommonPlugin&) = delete;
    CommonPlugin& operator=(const CommonPlugin&) = delete;

    // Null when the module does not export the name.
    void* symbol(const char* name) const;
    void* moduleHandle() const;
    const std::wstring& path() const;

    // The file name without folder and extension: the key of its project data.
    std::wstring baseName;
    std::wstring name;
    std::wstring information;
    // The last configuration entry it registered, or null.
    const CommonConfigEntry* configEntry = nullptr;

private:
    std::unique_ptr<PluginLibrary> library_;
};

}  // namespace Plugin
