#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Plugin {

// Least form of a loaded filter plug-in's record: what its effect wrapper reads.
struct FilterPlugin {
    std::wstring name;
    // The plug-in's own menu label; empty when it gives none.
    std::wstring label;
    std::uint8_t kind = 0;
    std::uint8_t media = 0;
    // Declared by filter-kind plug-ins that may stand alone as a filter object.
    bool filterObject = false;
};

// Stand-in: no module is loaded yet; the list holds what tests put in it.
class FilterPluginService {
public:
    FilterPluginService();
    ~FilterPluginService();
    FilterPluginService(const FilterPluginService&) = delete;
    FilterPluginService& operator=(const FilterPluginService&) = delete;

    std::vector<std::shared_ptr<FilterPlugin>> getPluginList() const { return plugins; }

    std::vector<std::shared_ptr<FilterPlugin>> plugins;
};

}  // namespace Plugin
