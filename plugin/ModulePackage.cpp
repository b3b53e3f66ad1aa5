/*
 * Opens package archives, installs them below the data folder and removes them again by means of a
 * record kept for each package. The record is an ini file named by the package id: an update reads
 * it to find the old files, an uninstall to learn what to delete, and the questions to mark files
 * that other packages list too. filterMembers decides which names count, for archives and for
 * records read back alike. Asking and doing are apart: the confirm and request methods put their
 * questions and queue work, while executeUninstallPackage and installPackageFile change the files
 * later.
 */
#include <algorithm>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_set>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/FolderBound.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/Zip.h"
#include "media/TextDraw.h"
#include "platform/os/PosixFile.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHandleList.h"
#include "plugin/PluginHooks.h"

namespace Plugin {

namespace {

// A member must begin with one of these, in exactly this spelling and with a backslash, which is
// also the separator used in the records.
constexpr const wchar_t* kMemberFolders[] = {L"Plugin\\", L"Script\\", L"Language\\", L"Alias\\",
                                             L"Figure\\", L"Transition\\", L"Preset\\", L"Default\\"};
// A record lists a package's files; anything far larger is not ours.
constexpr std::uintmax_t kRecordLimit = 16u << 20;

std::wstring lowerCase(const std::wstring& text)
{
    // The folded text serves only as a key for comparing; lists, records and questions keep the
    // spelling they were given.
    std::wstring lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower;
}

// Paths compared without letter case, each looked up at the same cost however many
// a package lists.
class PathSet {
public:
    PathSet() = default;
    explicit PathSet(const std::vector<std::wstring>& paths)
    {
        for (const std::wstring& path : paths) {
            add(path);
        }
    }
    // False when it was there already.
    bool add(const std::wstring& path) { return folded.insert(lowerCase(path)).second; }
    bool contains(const std::wstring& path) const { return folded.count(lowerCase(path)) != 0; }

private:
    std::unordered_set<std::wstring> folded;
};

std::wstring nameOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The path below the data folder a member or record entry names.
std::wstring dataPathOf(const std::wstring& member)
{
    // Members use backslashes and the file system slashes: "Script\set\a.anm2" becomes the
    // expansion of "%AppData%/Script/set/a.anm2".
    std::wstring path = member;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return System::FileName::expandedPath(L"%AppData%/" + path);
}

std::wstring dataFolder()
{
    return System::FileName::expandedPath(L"%AppData%");
}

// "yyyy/mm/dd hh:mm:ss" of a file time in local time.
std::wstring dateText(std::uint64_t fileTime)
{
    // A file time counts steps of 100 nanoseconds from 1601, a time_t seconds from 1970, and
    // 11644473600 seconds lie between the two. So 116444736000000000 divides to 11644473600 and
    // gives 0, the start of 1970 in UTC.
    const auto seconds = static_cast<std::time_t>(fileTime / 10000000u) - static_cast<std::time_t>(11644473600);
    std::tm local{};
    localtime_r(&seconds, &local);
    return System::formatString(L"%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// The files as the questions list them: those a package brings (overwriting those
// that exist) with their sizes, then those it removes; each marked when another
// package lists it too.
std::vector<PackageFile> fileRecords(const std::vector<std::wstring>& files, const std::vector<std::uint64_t>& sizes,
                                     const std::vector<std::wstring>& removed, const PathSet& shared)
{
    std::vector<PackageFile> records;
    records.reserve(files.size() + removed.size());
    // The sizes run parallel to the files; where there is none, -1 stands for an unknown size.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool exists = System::File::exists(dataPathOf(files[i]));
        records.push_back({files[i], exists ? PackageFile::kOverwrite : PackageFile::kPlain, shared.contains(files[i]),
                           i < sizes.size() ? static_cast<std::int64_t>(sizes[i]) : -1});
    }
    // Entries are marked for deletion without a look at the disk, so a caller that wants only
    // existing files listed has to filter them first, as confirmInstallPackage does.
    for (const std::wstring& file : removed) {
        records.push_back({file, PackageFile::kDelete, shared.contains(file), -1});
    }
    return records;
}

// The files every other installed package lists.
PathSet filesOfOtherPackages(const std::wstring& recordPath, PathSet* subFolders)
{
    PathSet files;
    // Dates are not asked for, which spares a folder search per record. The package's own record
    // is skipped by an exact comparison of paths; otherwise all its files would count as shared.
    // Sub-folders are gathered only when the caller passes a set for them.
    for (const ModuleService::InstalledPackage& other : ModuleService::getInstalledPackageList(false)) {
        if (other.recordPath == recordPath) {
            continue;
        }
        for (const std::wstring& file : other.files) {
            files.add(file);
        }
        if (subFolders) {
            for (const std::wstring& folder : other.subFolders) {
                subFolders->add(folder);
            }
        }
    }
    return files;
}

}  // namespace

std::vector<std::wstring> ModuleService::filterMembers(const std::vector<std::wstring>& paths)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::Package::open";
    std::vector<std::wstring> kept;
    for (const std::wstring& path : paths) {
        // rfind with position 0 tests only the start of the name. Two dots in a row are refused
        // wherever they stand, so "Plugin\a..b.vnf2" is dropped as well as a path that climbs out
        // of its folder.
        const bool allowed = std::any_of(std::begin(kMemberFolders), std::end(kMemberFolders),
                                         [&path](const wchar_t* folder) { return path.rfind(folder, 0) == 0; });
        // A control character in a name would break the record's and the trust
        // list's lines, and make a file no one can tell apart in the question.
        if (!allowed || path.find(L"..") != std::wstring::npos
            || std::any_of(path.begin(), path.end(), System::isControlCharacter)) {
            // Said once per member: package.ini and package.txt are expected here.
            if (path != L"package.ini" && path != L"package.txt") {
                System::Log::warnW(kPlace, L"member refused : %s", System::escapeControls(path).c_str());
            }
            continue;
        }
        kept.push_back(path);
    }
    // Each name converted once, not once per comparison.
    std::vector<std::pair<std::u16string, std::wstring>> keyed;
    keyed.reserve(kept.size());
    for (std::wstring& path : kept) {
        // std::move is only a cast here: the path is emptied when the pair is built, after toUtf16
        // has read it.
        keyed.emplace_back(Media::toUtf16(path), std::move(path));
    }
    // The order is that of UTF-16 units, not of code points: U+1F600 starts with the unit D83D and
    // so comes before U+FF21, although its code point is higher.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The strings left in the vector have been moved from, so it is emptied before the sorted
    // names go back in.
    kept.clear();
    for (auto& [key, path] : keyed) {
        kept.push_back(std::move(path));
    }
    return kept;
}

std::wstring ModuleService::makePackageId(const std::wstring& id)
{
    // The id becomes a file name, so characters that separate paths or have a special meaning
    // there turn into underscores: "a/b:c" gives "a_b_c". Without this an id could place its
    // record outside the package folder.
    std::wstring made = id;
    for (wchar_t& c : made) {
        if (std::wstring_view(L"\\/:*?\"'<>|%=,").find(c) != std::wstring_view::npos) {
            c = L'_';
        }
    }
    return made;
}

ModuleService::Package::Package() = default;
ModuleService::Package::~Package() = default;

bool ModuleService::Package::open(const std::wstring& archivePath)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::Package::open";
    // Fills the package from the archive without writing any file. Broken limits and bad archive
    // names throw, while false means only that no member passed the filter.
    path = archivePath;
    // Its name goes into the record, one line of it.
    const std::wstring archiveName = nameOf(path);
    if (std::any_of(archiveName.begin(), archiveName.end(), System::isControlCharacter)) {
        throw System::makeException(kPlace, "invalid package file name",
                                    System::wideToUtf8(System::escapeControls(archiveName)));
    }
    zip = std::make_shared<System::Zip>();
    zip->openFile(path, kEntryCountLimit);
    const std::vector<std::wstring> all = zip->getFileList();
    if (all.size() > kFileCountLimit) {
        throw System::makeFormattedException(kPlace, "too many files in package", L"%s: %llu files, at most %llu",
                                             archiveName.c_str(), static_cast<unsigned long long>(all.size()),
                                             static_cast<unsigned long long>(kFileCountLimit));
    }
    // The unfiltered list is kept beside this one, since filterMembers drops package.ini and
    // package.txt, which are looked for below.
    files = filterMembers(all);
    // Bounded before the question, by the sizes the archive states; the copy never
    // writes more than those.
    sizes.clear();
    std::uint64_t total = 0;
    for (const std::wstring& member : files) {
        // Each size is tested before it is added, so the total stays within the size limit times
        // the number of files. The sizes are stored in the order of the files, as fileRecords
        // pairs them by index.
        const std::uint64_t size = zip->getFileSize(member);
        if (size > kFileSizeLimit) {
            throw System::makeFormattedException(kPlace, "package file too large", L"%s: %llu bytes, at most %llu",
                                                 member.c_str(), static_cast<unsigned long long>(size),
                                                 static_cast<unsigned long long>(kFileSizeLimit));
        }
        total += size;
        sizes.push_back(size);
    }
    if (total > kTotalSizeLimit) {
        throw System::makeFormattedException(kPlace, "package too large", L"%s: %llu bytes, at most %llu",
                                             archiveName.c_str(), static_cast<unsigned long long>(total),
                                             static_cast<unsigned long long>(kTotalSizeLimit));
    }
    hasText = std::find(all.begin(), all.end(), L"package.txt") != all.end();
    hasIni = std::find(all.begin(), all.end(), L"package.ini") != all.end();
    const std::wstring fileName = nameOf(path);
    // The id loses only the last extension, the name everything from the first dot.
    // "tool.v2.vn2pkg.zip" gives the id "tool.v2.vn2pkg" and the name "tool".
    const std::size_t lastDot = fileName.rfind(L'.');
    id = lastDot == std::wstring::npos ? fileName : fileName.substr(0, lastDot);
    name = fileName.substr(0, fileName.find(L'.'));
    information.clear();
    text.clear();
    uninstallSubFolderFile = false;
    if (hasIni) {
        System::IniFile ini;
        ini.loadMemory(zip->getFileText(L"package.ini"));
        const auto& section = ini.getSection("package");
        // Each value falls back to what the file name gave, so a package.ini may leave out any of
        // these keys.
        id = section.findValue("id").toString(id);
        name = section.findValue("name").toString(name);
        information = section.findValue("information").toString(L"");
        uninstallSubFolderFile = section.findValue("uninstallSubFolderFile").toBool(false);
    }
    // Done after package.ini was read, so that an id from there and one from the file name are
    // both cleaned before getRecordPath uses them.
    id = makePackageId(id);
    if (hasText) {
        text = System::utf8ToWide(zip->getFileText(L"package.txt"));
    }
    return !files.empty();
}

std::wstring ModuleService::Package::getRecordPath() const
{
    // Two archives with the same id share this path, and that is how a new version finds the
    // record of the one it replaces.
    return System::FileName::expandedPath(L"%Package%/" + id + L".ini");
}

void ModuleService::Package::install(const std::wstring& target) const
{
    static constexpr const char* kPlace = "Plugin::ModuleService::Package::install";
    if (files.empty()) {
        return;
    }
    const std::wstring record = getRecordPath();
    InstalledPackage old;
    // The old version goes first, together with its record, so files that the new one no longer
    // brings do not stay behind. It must happen before the copy, as both versions may list the
    // same names.
    if (System::File::exists(record) && old.read(record, false)) {
        uninstallPackage(old);
    }
    // The record is written even when a copy failed, so that what was copied can
    // still be uninstalled.
    std::exception_ptr copyFailure;
    // The exception is held back until the record is finished and then thrown on, so the caller
    // still learns of the failed copy.
    try {
        zip->copyFile(files, target);
    } catch (...) {
        copyFailure = std::current_exception();
    }
    System::Log::infoW(kPlace, L"create : %s", record.c_str());
    System::Log::verboseW(kPlace, L"saveFile : %s", record.c_str());
    System::IniFile::Save writer(record);
    writer.writeSection("package");
    writer.writeValue("name", name);
    writer.writeValue("information", information);
    writer.writeValue("file", nameOf(path));
    writer.writeValue("uninstallSubFolderFile", std::string(uninstallSubFolderFile ? "1" : "0"));
    writer.writeSection("files");
    // The keys are "0", "1", "2" and so on without a gap, because InstalledPackage::read stops at
    // the first number it does not find.
    for (std::size_t i = 0; i < files.size(); ++i) {
        writer.writeValue(std::to_string(i).c_str(), files[i]);
    }
    writer.finish();
    if (copyFailure) {
        std::rethrow_exception(copyFailure);
    }
}

bool ModuleService::InstalledPackage::read(const std::wstring& path, bool withDate)
{
    // Defaults come first, so the object holds no values of an earlier read even when this one
    // fails. For "/p/tool.v2.ini" the name is "tool" and the file "/p/tool.v2.zip" until the
    // record gives others.
    recordPath = path;
    const std::wstring fileName = nameOf(path);
    name = fileName.substr(0, fileName.find(L'.'));
    const std::size_t dot = path.rfind(L'.');
    file = (dot == std::wstring::npos ? path : path.substr(0, dot)) + L".zip";
    information.clear();
    date.clear();
    files.clear();
    subFolders.clear();
    uninstallSubFolderFile = false;
    System::IniFile ini;
    // The limit has to be set before loadFile; 16u << 20 is 16777216 bytes.
    ini.limits.fileBytes = kRecordLimit;
    if (ini.loadFile(path) != System::IniFile::LoadResult::Read) {
        return false;
    }
    // A value the record cannot hold makes it unreadable, not the listing of every package.
    try {
        const auto& package = ini.getSection("package");
        name = package.findValue("name").toString(name);
        file = package.findValue("file").toString(file);
        information = package.findValue("information").toString(L"");
        uninstallSubFolderFile = package.findValue("uninstallSubFolderFile").toBool(false);
        const auto& listed = ini.getSection("files");
        std::vector<std::wstring> read;
        // Reads the numbered keys up to the first missing one: with 0, 1 and 3 present, two
        // members are read.
        for (int i = 0;; ++i) {
            const auto found = listed.map().find(std::to_string(i));
            if (found == listed.map().end()) {
                break;
            }
            // An empty member is refused with the other bad names below, not the whole record.
            read.push_back(found->second.toString(L""));
        }
        // A record passes the same filter as an archive, so an entry outside the known folders is
        // dropped however it got into the file.
        files = filterMembers(read);
    } catch (const std::exception& e) {
        System::Log::warnW("Plugin::ModuleService::InstalledPackage::read", L"package record unreadable : %s : %s",
                           path.c_str(), System::utf8ToWide(e.what()).c_str());
        // The loop may have failed halfway, so no partial list is left for a caller to act on.
        files.clear();
        return false;
    }
    std::unordered_set<std::wstring> seen;
    for (const std::wstring& member : files) {
        // Takes the first two levels of a member's path. In "Script\set\a.anm2" the backslashes
        // are at 6 and 10, which gives "Script\set"; "Script\a.anm2" has no second one and adds
        // nothing. The first is sure to be found, as filterMembers keeps only names that begin
        // with a folder and its backslash.
        const std::size_t first = member.find(L'\\');
        const std::size_t second = member.find(L'\\', first + 1);
        if (second != std::wstring::npos) {
            std::wstring folder = member.substr(0, second);
            if (seen.insert(folder).second) {
                subFolders.push_back(std::move(folder));
            }
        }
    }
    // The date is that of the record file's last write; it stays empty when the search finds no
    // such file.
    if (withDate) {
        const std::wstring folder = System::FileName::getFolder(path);
        const std::vector<System::File::Entry> found = System::File::findFiles(folder + L"/" + fileName, folder);
        if (!found.empty()) {
            date = dateText(found.front().lastWrite);
        }
    }
    return true;
}

std::vector<ModuleService::InstalledPackage> ModuleService::getInstalledPackageList(bool withDate)
{
    std::vector<InstalledPackage> list;
    const std::wstring folder = System::FileName::expandedPath(L"%Package%");
    const std::vector<System::File::Entry> records = System::File::findFiles(folder + L"/*.ini", folder);
    for (const System::File::Entry* record : System::File::sortByName(records)) {
        InstalledPackage package;
        // A record that cannot be read, or that lists no acceptable file, is left out of the list
        // and does not end it.
        if (package.read(record->path, withDate) && !package.files.empty()) {
            list.push_back(std::move(package));
        }
    }
    return list;
}

bool ModuleService::confirmInstallPackage(const std::wstring& path)
{
    Package package;
    try {
        // An archive without a single acceptable member is turned down without a message; one that
        // throws is shown to the user.
        if (!package.open(path)) {
            return false;
        }
    } catch (const std::exception& e) {
        showFailure(e);
        return false;
    }
    std::vector<std::wstring> removed;
    InstalledPackage old;
    const std::wstring record = package.getRecordPath();
    if (System::File::exists(record) && old.read(record, false)) {
        // Finds what the update would take away: files of the old version that the new one lacks
        // and that still exist. Letter case is ignored, so a file whose name changed only in case
        // counts as kept.
        const PathSet kept(package.files);
        for (const std::wstring& member : old.files) {
            if (!kept.contains(member) && System::File::exists(dataPathOf(member))) {
                removed.push_back(member);
            }
        }
    }
    const PathSet shared = filesOfOtherPackages(record, nullptr);
    const auto& confirm = pluginHooks().confirmInstallPackage;
    // Without a hook there is nobody to ask, and that counts as a no.
    if (!confirm || !confirm(fileRecords(package.files, package.sizes, removed, shared), package.name,
                             package.information, package.text)) {
        return false;
    }
    // Trust is entered only after the yes, and replaces an entry already there for the same key.
    // Members that are neither plug-ins nor scripts give an empty key and are passed over.
    for (const std::wstring& member : package.files) {
        const std::wstring key = packageTrustKey(member);
        if (!key.empty()) {
            trustMap.insert_or_assign(key, TrustEntry{1, true, true});
        }
    }
    return true;
}

std::wstring ModuleService::packageTrustKey(const std::wstring& member)
{
    // A module elsewhere would give a key that names another file, one the question
    // never listed: "Figure\x.vnf2" names the plug-in "Plugin\Figure\x.vnf2".
    const int type = getInstallFileType(nameOf(member));
    const std::wstring_view folder = type == kPluginFile ? L"Plugin\\" : type == kScriptFile ? L"Script\\" : L"";
    if (folder.empty() || !member.starts_with(folder)) {
        return std::wstring();
    }
    // The key is the path below the module folder: "Plugin\set\x.vnf2" gives "set\x.vnf2", with
    // one backslash. "Plugin\a\b\x.vnf2" leaves two and gets no key.
    std::wstring key = member.substr(folder.size());
    // The scans look one sub-folder deep.
    if (std::count(key.begin(), key.end(), L'\\') > 1 || !isTrustKey(key)) {
        return std::wstring();
    }
    return key;
}

void ModuleService::requestUninstallPackages(QWidget* owner, const std::vector<std::wstring>& recordPaths)
{
    namespace fs = std::filesystem;
    // Nothing is deleted here. Each confirmed package waits in uninstallPackages until
    // executeUninstallPackage runs.
    for (const std::wstring& recordPath : recordPaths) {
        InstalledPackage package;
        if (!package.read(recordPath, false) || package.files.empty()) {
            continue;
        }
        PathSet otherFolders;
        const PathSet shared = filesOfOtherPackages(recordPath, &otherFolders);
        std::vector<std::wstring> ownFolders;
        // A sub-folder that another package lists too is not searched for further files, as those
        // may belong to the other package.
        for (const std::wstring& folder : package.subFolders) {
            if (!otherFolders.contains(folder)) {
                ownFolders.push_back(folder);
            }
        }
        if (package.uninstallSubFolderFile) {
            PathSet listed(package.files);
            // Links are listed as themselves and never walked into.
            const fs::path data = Platform::Os::toFileSystemPath(dataFolder());
            for (const std::wstring& folder : ownFolders) {
                std::error_code error;
                // With an error code the iterator does not throw: a folder that is missing sets
                // the error, and the loop below is not entered.
                fs::recursive_directory_iterator walk(Platform::Os::toFileSystemPath(dataPathOf(folder)), error);
                for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
                    const fs::file_status status = walk->symlink_status(error);
                    // An error here skips this one entry only, because the increment that follows
                    // sets the error code anew. Folders are passed over but still walked into.
                    if (error || !(fs::is_regular_file(status) || fs::is_symlink(status))) {
                        continue;
                    }
                    // Brings the path into the form of the record, so that the set can recognise
                    // it: "Script/set/x.txt" below the data folder becomes "Script\set\x.txt". The
                    // lexical form works on the text alone and does not resolve links.
                    std::wstring relative = Platform::Os::fromFileSystemPath(walk->path().lexically_relative(data));
                    std::replace(relative.begin(), relative.end(), L'/', L'\\');
                    if (listed.add(relative)) {
                        package.files.push_back(relative);
                    }
                }
            }
        }
        const auto& confirm = pluginHooks().confirmUninstallPackage;
        // The files go in as the removed ones, so each is shown as a deletion without a size.
        if (confirm && confirm(owner, fileRecords({}, {}, package.files, shared), package.name, package.information)) {
            uninstallPackages.push_back(std::move(package));
            uninstallPending = true;
        }
    }
    if (uninstallPending) {
        if (const auto& restart = pluginHooks().requestRestart) {
            restart();
        }
    }
}

void ModuleService::uninstallPackage(const InstalledPackage& package)
{
    static constexpr const char* kPlace = "Plugin::ModuleService::executeUninstallPackage";
    System::Log::infoW(kPlace, L"uninstall : %s", package.file.c_str());
    const std::wstring data = dataFolder();
    for (const std::wstring& member : package.files) {
        System::Log::infoW(kPlace, L"remove : %s", member.c_str());
        // The test is made again here because files found by walking a sub-folder were added to
        // the list without passing filterMembers.
        const std::wstring path = dataPathOf(member);
        // Names come from a file: nothing outside the data folder is ever removed,
        // and a link is removed as a link.
        if (member.find(L"..") != std::wstring::npos || !System::isInsideFolder(path, data)) {
            System::Log::warnW(kPlace, L"refused : %s", member.c_str());
            continue;
        }
        std::error_code error;
        // The error code is ignored on purpose of going on: a file that is already gone, or cannot
        // be removed, does not keep the others from being removed.
        std::filesystem::remove(Platform::Os::toFileSystemPath(path), error);
    }
    System::Log::infoW(kPlace, L"remove : %s", package.recordPath.c_str());
    std::error_code error;
    // The record goes last, so that an uninstall cut short still leaves the list of files for
    // another try.
    std::filesystem::remove(Platform::Os::toFileSystemPath(package.recordPath), error);
}

void ModuleService::executeUninstallPackage()
{
    for (const InstalledPackage& package : uninstallPackages) {
        // Each package has its own try, so a failure is shown and the next one still gets its
        // turn.
        try {
            uninstallPackage(package);
        } catch (const std::exception& e) {
            showFailure(e);
        }
    }
}

void ModuleService::installPackageFile(const std::wstring& source, const std::wstring& target)
{
    // The archive is opened afresh, since the package that confirmInstallPackage read was local to
    // it. Limits and filter therefore apply to the file as it is now, and one without acceptable
    // members throws, which executeInstallPluginScriptFile collects as a failure.
    Package package;
    if (!package.open(source)) {
        throw System::makeFormattedException("Plugin::ModuleService::executeInstallPackageFile",
                                             "package install failed", L"%s", source.c_str());
    }
    package.install(target);
}

}  // namespace Plugin
