#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QWidget;

namespace System {
class Zip;
}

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

    // Install file types; the first three are also trust types.
    static constexpr int kNoInstallFile = 0;

    // One file to copy at shut-down: a plug-in or script file into its folder, or a
    // package archive into the data folder.
    struct InstallRequest {
        std::wstring source;
        std::wstring target;
        int type = 0;
    };

    // A package archive: its member files below the allowed first folders (sorted,
    // "\" between folder names) and its own description.
    struct Package {
        Package();
        ~Package();
        // False when no member is usable; an archive that cannot be read, or one
        // past the bounds below, raises.
        bool open(const std::wstring& archivePath);
        // Replaces an installed version, copies the members below the target and
        // writes the record.
        void install(const std::wstring& target) const;
        std::wstring getRecordPath() const;

        // Bounds of an archive as it states them: its entries, folders included
        // (room for a folder per file), its files, each member's size and their
        // sum. Far above any package of plug-ins and scripts.
        static constexpr std::size_t kEntryCountLimit = 20000;
        static constexpr std::size_t kFileCountLimit = 10000;
        static constexpr std::uint64_t kFileSizeLimit = std::uint64_t(256) << 20;
        static constexpr std::uint64_t kTotalSizeLimit = std::uint64_t(1) << 30;

        std::wstring path;
        std::vector<std::wstring> files;
        // The stated size of each member, in the order of files.
        std::vector<std::uint64_t> sizes;
        bool hasText = false;
        bool hasIni = false;
        std::wstring id;
        std::wstring name;
        std::wstring information;
        // package.txt
        std::wstring text;
        bool uninstallSubFolderFile = false;
        std::shared_ptr<System::Zip> zip;
    };

    // A package as its record in the package folder lists it.
    struct InstalledPackage {
        // False when the record cannot be read.
        bool read(const std::wstring& path, bool withDate);

        std::wstring name;
        std::wstring file;
        std::wstring information;
        // Filled for the listing only.
        std::wstring date;
        std::wstring recordPath;
        std::vector<std::wstring> files;
        // Each member's path up to its second separator, such as the package's own
        // folder below "Script".
        std::vector<std::wstring> subFolders;
        bool uninstallSubFolderFile = false;
    };

    ModuleService();
    // Runs the uninstalls and installs queued during the run.
    ~ModuleService();
    ModuleService(const ModuleService&) = delete;
    ModuleService& operator=(const ModuleService&) = delete;

    // Never reports: a broken file only means asking again.
    void loadTrustFile();
    // Writes only when an entry was set this run or a listed file was not met;
    // entries not met are dropped. A failure is logged; the list is asked for again
    // at the next start.
    void saveTrustFile();
    // True when the file may be used; a file not trusted yet is asked for once.
    // folderName: the sub-folder below the plug-in or script folder, or empty.
    bool checkTrust(const std::wstring& fileName, const std::wstring& folderName, int fileType, bool install);

    // False for a key the list cannot hold or the question cannot show as it is: a
    // line break or a zero byte would end its section in the file and begin another,
    // a mark that turns the shown order would show another name.
    static bool isTrustKey(const std::wstring& key);
    // The key under which the scans meet a package member: a plug-in below "Plugin\"
    // or a script below "Script\", in that folder or one sub-folder of it, without
    // the folder's name; empty for every other member.
    static std::wstring packageTrustKey(const std::wstring& member);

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
    // record as the library was built; count is the number it declares. Empty when
    // the sizes fit, else which record and which sizes do not.
    static std::wstring recordSizeMismatch(std::uint32_t count, const std::vector<std::uint32_t>& sizes);
    // More records than any header will ever list.
    static constexpr std::uint32_t kRecordCountLimit = 256;

    // 1 plug-in, 2 script, 3 package (by the name's end, case-sensitive), 0 anything else.
    static int getInstallFileType(const std::wstring& fileName);
    // The expanded folder files of the type are installed into, ending in a separator;
    // scripts go into the sub-folder when one is given.
    static std::wstring getInstallPluginScriptPath(int type, const std::wstring& subFolder);
    // Checks, confirms and queues dropped files; restarts when something was queued.
    // A file of no install type stops the whole request.
    void requestInstallPluginScriptFile(const std::vector<std::wstring>& paths);
    // The shut-down copies, on a thread of their own; each failure is shown and the next follows.
    void executeInstallPluginScriptFile();
    const std::vector<InstallRequest>& getInstallRequests() const { return installRequests; }

    // Members without ".." below one of the eight allowed first folders, sorted by
    // UTF-16 code units; the others are logged.
    static std::vector<std::wstring> filterMembers(const std::vector<std::wstring>& paths);
    // The id with every character a file name or record must not hold made "_".
    static std::wstring makePackageId(const std::wstring& id);
    // The package confirmation; accepted marks its modules and scripts trusted.
    bool confirmInstallPackage(const std::wstring& path);
    // Confirms over the owner (null: the main window) and queues the removal of the
    // installed packages named by their record paths; restarts when something was queued.
    void requestUninstallPackages(QWidget* owner, const std::vector<std::wstring>& recordPaths);
    // Every record with at least one member file, in listing order.
    static std::vector<InstalledPackage> getInstalledPackageList(bool withDate = true);
    // Removes the package's files below the data folder and its record.
    static void uninstallPackage(const InstalledPackage& package);
    void executeUninstallPackage();
    const std::vector<InstalledPackage>& getUninstallPackages() const { return uninstallPackages; }

    // The module type labels: 1 "フィルタ効果" … 9 "汎用プラグイン"; empty outside 1..9.
    static std::wstring getTypeLabel(int type);
    // The label as the language table shows it in the module list.
    static std::wstring getTranslatedTypeLabel(int type);

    const std::unordered_map<std::wstring, TrustEntry>& getTrustMap() const { return trustMap; }

private:
    // saveTrustFile's work; raises when the file cannot be written.
    void writeTrustFile();
    static void checkRecordSizes(void* library, const std::wstring& path);
    // The first sub-folder of the script folder that holds a file of the name, or empty.
    static std::wstring findScriptSubFolder(const std::wstring& fileName);
    void executeShutdownWork();
    static void copyFile(const std::wstring& source, const std::wstring& target);
    static void installPackageFile(const std::wstring& source, const std::wstring& target);

    bool installPending = false;
    std::vector<InstallRequest> installRequests;
    bool uninstallPending = false;
    std::vector<InstalledPackage> uninstallPackages;

    std::unordered_map<std::wstring, TrustEntry> trustMap;
};

}  // namespace Plugin
