#pragma once

namespace Plugin {

// Stand-in: no filter plug-in is loaded yet. Start-up creates and releases it in its place.
class FilterPluginService {
public:
    FilterPluginService();
    ~FilterPluginService();
    FilterPluginService(const FilterPluginService&) = delete;
    FilterPluginService& operator=(const FilterPluginService&) = delete;
};

}  // namespace Plugin
