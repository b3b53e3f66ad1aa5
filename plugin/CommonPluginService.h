#pragma once

namespace Plugin {

// Stand-in: no general plug-in is loaded and no host table is built yet. Start-up creates and releases it in its place.
class CommonPluginService {
public:
    CommonPluginService();
    ~CommonPluginService();
    CommonPluginService(const CommonPluginService&) = delete;
    CommonPluginService& operator=(const CommonPluginService&) = delete;
};

}  // namespace Plugin
