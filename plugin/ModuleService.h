#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

    // The common start of a freshly loaded plug-in library: its record sizes, the
    // version it needs, its log and configuration handles and its own start, in
    // this order; raises when the library must not be used.
    static void InitializePlugin(void* library, const std::wstring& path);
    // Its own end, when it has one; the caller unloads it after.
    static void UninitializePlugin(void* library);
    // The check of a library's size declaration, which states the size of each
    // record as the library was built; count is the number it declares.
    static bool recordSizesFit(std::uint32_t count, const std::vector<std::uint32_t>& sizes);
    // More records than any header will ever list.
    static constexpr std::uint32_t kRecordCountLimit = 256;

    // The module type labels: 1 "フィルタ効果" … 9 "汎用プラグイン"; empty outside 1..9.
    static std::wstring getTypeLabel(int type);

    const std::unordered_map<std::wstring, TrustEntry>& getTrustMap() const { return trustMap; }

private:
    static void checkRecordSizes(void* library, const std::wstring& path);

    std::unordered_map<std::wstring, TrustEntry> trustMap;
};

}  // namespace Plugin
