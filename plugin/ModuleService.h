#pragma once

#include <string>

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
    // Stand-in: without a trust list every file is accepted; the confirmation comes with the list.
    bool checkTrust(const std::wstring& fileName, const std::wstring& folderName, int fileType, bool install);

    // The module type labels: 1 "フィルタ効果" … 9 "汎用プラグイン"; empty outside 1..9.
    static std::wstring getTypeLabel(int type);
};

}  // namespace Plugin
