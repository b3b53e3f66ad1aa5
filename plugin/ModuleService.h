#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Plugin {

// The trust list: which plug-in and script files the user has accepted, kept in
// %AppData%/module.ini. Every scan asks checkTrust before it loads a file.
class ModuleService {
public:
    // Type codes of checkTrust.
    static constexpr int kPluginFile = 1;
    static constexpr int kScriptFile = 2;
    static constexpr int kPackageFile = 3;

    struct TrustEntry {
        std::int32_t trust = 0;
        // The file was met during this run.
        bool seen = false;
        // The entry was set during this run.
        bool changed = false;
    };

    ModuleService();
    ~ModuleService();
    ModuleService(const ModuleService&) = delete;
    ModuleService& operator=(const ModuleService&) = delete;

    // Never reports: a broken file only means asking again.
    void loadTrustFile();
    // Writes only when an entry was set this run or a listed file was not met;
    // entries not met are dropped. Never reports.
    void saveTrustFile();
    // True when the file may be used; a file not trusted yet is asked for once.
    // folderName: the sub-folder below the plug-in or script folder, or empty.
    bool checkTrust(const std::wstring& fileName, const std::wstring& folderName, int fileType, bool install);

    // The trust check of a plug-in file found by a scan: the path is cut after its
    // last separator; folderName is the sub-folder it was found in, or empty.
    bool checkPluginTrust(const std::wstring& foundPath, const std::wstring& folderName);

    // The common start and end of a plug-in library, called around its use.
    static void InitializePlugin(void* library, const std::wstring& path);
    static void UninitializePlugin(void* library);

    // The module type labels: 1 "フィルタ効果" … 9 "汎用プラグイン"; empty outside 1..9.
    static std::wstring getTypeLabel(int type);

    const std::unordered_map<std::wstring, TrustEntry>& getTrustMap() const { return trustMap; }

private:
    std::unordered_map<std::wstring, TrustEntry> trustMap;
};

}  // namespace Plugin
