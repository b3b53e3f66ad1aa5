#pragma once

namespace Plugin {

// Stand-in: no trust list is kept yet. Start-up creates and releases it in its place.
class ModuleService {
public:
    ModuleService();
    ~ModuleService();
    ModuleService(const ModuleService&) = delete;
    ModuleService& operator=(const ModuleService&) = delete;

    // Stand-in: there is no trust file to read yet.
    void loadTrustFile();
    // Stand-in: there is no trust file to write yet.
    void saveTrustFile();
};

}  // namespace Plugin
