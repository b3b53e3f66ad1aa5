#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "quelmo2_plugin.h"

namespace System {
class SelectList;
}

namespace Effect {
struct ModuleInfo;
}

namespace Plugin {

class PluginLibrary;

// One item record of a plug-in's table as the host read it.
struct FilterPluginItem {
    enum class Kind { Track, Check, Color, Select, Text, String, File, Folder, Data, Group, Separator, Button };
    Kind kind = Kind::Track;
    // The record in the module's memory; its value at offset 16 is rewritten before every call.
    void* record = nullptr;
    std::wstring name;
    double track[4] = {};
    bool check = false;
    std::int32_t integer = 0;
    std::wstring text;
    std::wstring fileFilter;
    std::vector<std::uint8_t> data;
    // A select item's list, named after the plug-in and shared by every instance.
    std::shared_ptr<System::SelectList> list;
};

// A loaded filter plug-in: a module's table, or one a general plug-in handed over.
class FilterPlugin {
public:
    // A record filled by its maker (tests, general plug-ins' wrappers).
    FilterPlugin();
    explicit FilterPlugin(const std::wstring& path);
    explicit FilterPlugin(const FILTER_PLUGIN_TABLE* table);
    ~FilterPlugin();
    FilterPlugin(const FilterPlugin&) = delete;
    FilterPlugin& operator=(const FilterPlugin&) = delete;

    // The table's item records, read once before the host first writes them, so
    // that they hold the defaults of every instance; raises "invalid item type"
    // for a kind the host does not know.
    const std::vector<FilterPluginItem>& getItems();

    std::wstring name;
    // The plug-in's own menu label; empty when it gives none.
    std::wstring label;
    std::wstring information;
    std::uint8_t kind = 0;
    std::uint8_t media = 0;
    // Declared by filter-kind plug-ins that may stand alone as a filter object.
    bool filterObject = false;
    FILTER_PLUGIN_TABLE table{};
    bool hasTable = false;
    // The module's path, or the plug-in's name, for faults.
    std::wstring faultLabel;
    // Held across the rewrite of the shared item records and the call that reads them.
    std::mutex callMutex;

private:
    void initializeFilterPlugin(const FILTER_PLUGIN_TABLE* source);

    std::unique_ptr<PluginLibrary> library_;
    std::mutex itemsMutex_;
    bool itemsRead_ = false;
    std::vector<FilterPluginItem> items_;
};

// Finds and loads the trusted "*.vnf2" modules of the plug-in folder and of its
// sub-folders; general plug-ins add tables.
class FilterPluginService {
public:
    FilterPluginService();
    // Tests choose whether the plug-in folder is scanned.
    explicit FilterPluginService(bool scan);
    ~FilterPluginService();
    FilterPluginService(const FilterPluginService&) = delete;
    FilterPluginService& operator=(const FilterPluginService&) = delete;

    // Logs and appends the plug-in; a failure is shown and skips it.
    std::shared_ptr<FilterPlugin> registerPlugin(const std::wstring& modulePath);
    std::shared_ptr<FilterPlugin> registerPlugin(const FILTER_PLUGIN_TABLE* table);

    std::vector<std::shared_ptr<FilterPlugin>> getPluginList() const { return plugins; }
    // One row per plug-in with an information text, as filter plug-ins (type 8).
    std::vector<Effect::ModuleInfo> getModuleInfoList() const;

    std::vector<std::shared_ptr<FilterPlugin>> plugins;
};

}  // namespace Plugin
