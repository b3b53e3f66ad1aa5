#include "project/FileHistory.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <regex>
#include <string>
#include <system_error>

#include "core/ApplicationState.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "platform/os/PosixFile.h"
#include "platform/os/Utf8.h"
#include "project/EditService.h"
#include "project/ProjectHooks.h"

namespace Edit {

namespace {

constexpr const wchar_t* kHistoryFile = L"%AppData%/history.ini";
constexpr int kHistoryKeyMax = 100;
// 100 paths of the longest length the file system takes, with room to spare:
// anything larger was not written by the program and is not read into memory.
constexpr std::uintmax_t kHistoryFileByteLimit = 1u << 20;
constexpr std::size_t kHistoryFileSectionLimit = 64;
constexpr std::uint32_t kBackupTimerMilliseconds = 60000;

bool hasFileName(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring::npos ? !path.empty() : separator + 1 < path.size();
}

// The seven numbers of a backup name's stamp, leading zeros dropped, so that
// digit runs of any length compare as numbers.
using Stamp = std::array<std::wstring, 7>;

struct BackupName {
    std::wstring path;
    Stamp stamp;
    bool automatic = false;
};

bool parseBackupName(const std::wstring& name, Stamp& stamp, bool& automatic)
{
    static const std::wregex pattern(
        L"^(AutoBackup|ExceptionBackup)_([0-9]+)-([0-9]+)-([0-9]+)_([0-9]+)-([0-9]+)-([0-9]+)-([0-9]+)\\.vnp2$",
        std::regex::ECMAScript);
    std::wsmatch match;
    if (!std::regex_match(name, match, pattern)) {
        return false;
    }
    automatic = match[1].str() == L"AutoBackup";
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        std::wstring digits = match[i + 2].str();
        const std::size_t first = digits.find_first_not_of(L'0');
        stamp[i] = first == std::wstring::npos ? std::wstring() : digits.substr(first);
    }
    return true;
}

bool newerStamp(const Stamp& a, const Stamp& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) {
            return a[i].size() > b[i].size();
        }
        if (a[i] != b[i]) {
            return a[i] > b[i];
        }
    }
    return false;
}

// Every backup of the folder, newest first.
std::vector<BackupName> scanBackups()
{
    std::vector<BackupName> found;
    for (auto& path : listFilesOfPattern(L"%Backup%/*.vnp2")) {
        const std::size_t separator = path.find_last_of(L"/\\");
        const std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
        BackupName entry;
        if (parseBackupName(name, entry.stamp, entry.automatic)) {
            entry.path = std::move(path);
            found.push_back(std::move(entry));
        }
    }
    // The listing sorts by upper-cased name, which puts every automatic backup
    // before every exception backup; trimming must drop the oldest of both.
    std::stable_sort(found.begin(), found.end(),
                     [](const BackupName& a, const BackupName& b) { return newerStamp(a.stamp, b.stamp); });
    return found;
}

}  // namespace

std::wstring listedPath(const std::wstring& path)
{
    std::wstring listed = path.starts_with(L'/') ? L"/" : L"";
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L'/', start), path.size());
        const std::wstring_view part = std::wstring_view(path).substr(start, end - start);
        if (!part.empty() && part != L".") {
            if (!listed.empty() && listed.back() != L'/') {
                listed += L'/';
            }
            listed += part;
        }
        start = end + 1;
    }
    // A path ending in a separator names no file, and keeps saying so.
    if (path.ends_with(L'/') && !listed.ends_with(L'/')) {
        listed += L'/';
    }
    return listed;
}

void FileHistory::push(const std::wstring& path)
{
    if (!hasFileName(path)) {
        return;
    }
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    trim();
}

void FileHistory::trim()
{
    const std::size_t keep = limit < 0 ? 0 : static_cast<std::size_t>(limit);
    while (files.size() > keep) {
        removeFile(files.back());
        files.pop_back();
    }
}

std::wstring FileHistory::getFile(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) {
        return {};
    }
    return files[static_cast<std::size_t>(index)];
}

void ProjectHistory::load()
{
    files.clear();
    try {
        System::IniFile ini;
        ini.limits.fileBytes = kHistoryFileByteLimit;
        ini.limits.sections = kHistoryFileSectionLimit;
        ini.loadFile(kHistoryFile);
        const auto* section = ini.findSectionMap("project");
        if (section == nullptr) {
            return;
        }
        for (int i = 1; i <= kHistoryKeyMax; ++i) {
            const auto found = section->find(std::to_string(i));
            // An empty value names no file; it is passed over like a missing key.
            if (found == section->end() || found->second.text.empty()) {
                continue;
            }
            const std::string& text = found->second.text;
            if (!Platform::Os::isValidUtf8(text)) {
                return;
            }
            std::wstring path = listedPath(Platform::Os::decodeUtf8(text));
            if (!System::FileName::fitsPathLimit(path)) {
                return;
            }
            // A file is listed once, where it first stands.
            if (std::find(files.begin(), files.end(), path) == files.end()) {
                files.push_back(std::move(path));
            }
        }
    } catch (const std::exception&) {
        // An unreadable history is an empty one; the entries read so far stay.
    }
}

void ProjectHistory::save()
{
    try {
        System::IniFile::Save out(System::FileName::expandedPath(kHistoryFile));
        out.writeSection("project");
        int key = 1;
        for (const auto& path : files) {
            const std::string text = Platform::Os::encodeUtf8(path);
            // A path with a line break would cost the whole list its update.
            if (!System::IniFile::Save::takesValue(text)) {
                continue;
            }
            out.writeValue(std::to_string(key++).c_str(), text);
        }
        out.finish();
    } catch (const std::exception&) {
        // The old file stays; a history is not worth a message.
    }
}

void BackupHistory::load()
{
    files.clear();
    try {
        for (auto& entry : scanBackups()) {
            files.push_back(std::move(entry.path));
        }
    } catch (const std::exception&) {
        // A folder that cannot be listed gives no backups.
    }
}

void BackupHistory::removeFile(const std::wstring& path)
{
    std::error_code ignored;
    std::filesystem::remove(Platform::Os::toFileSystemPath(path), ignored);
}

void BackupHistory::startTimer()
{
    const auto& settings = service_.settings;
    if (settings.autoBackup == 0 || settings.autoBackupInterval <= 0 || settings.autoBackupFileMax <= 0) {
        stopTimer();
        return;
    }
    minuteCount = 0;
    try {
        timer.set(kBackupTimerMilliseconds, [this] { tick(); });
    } catch (const std::exception&) {
        // Logged by the error's builder; without a loop to tick there are no automatic backups.
    }
}

void BackupHistory::stopTimer()
{
    try {
        timer.clear();
    } catch (const std::exception&) {
        // Logged by the error's builder; the exit must go on.
    }
}

void BackupHistory::tick()
{
    ++minuteCount;
    autoBackupProject();
}

void BackupHistory::autoBackupProject()
{
    if (System::applicationExceptionOccurred) {
        return;
    }
    const std::uint64_t counter = editCounter.load();
    if (counter == lastEditCount) {
        return;
    }
    const auto& hooks = projectHooks();
    if (minuteCount < service_.settings.autoBackupInterval || (hooks.isPlaying && hooks.isPlaying()) ||
        (hooks.isOutputRunning && hooks.isOutputRunning())) {
        return;
    }
    minuteCount = 0;
    lastEditCount = counter;
    const std::wstring name = System::FileName::makeTimestampedName(L"%Backup%/", L"AutoBackup", L"vnp2");
    System::Log::infoW("Edit::BackupHistory::autoBackupProject", L"auto backup : %s", name.c_str());
    // Pushed only once written: a failed save must not trim away a good older backup.
    if (service_.saveProject(name, true)) {
        push(name);
    }
}

std::vector<std::wstring> listFilesOfPattern(const std::wstring& pattern)
{
    const std::wstring expanded = System::FileName::expandedPath(pattern);
    const std::wstring folder = System::FileName::getFolder(expanded);
    std::vector<std::wstring> paths;
    const auto entries = folder.empty() ? System::File::findFiles(expanded) : System::File::findFiles(expanded, folder);
    paths.reserve(entries.size());
    for (const auto& entry : entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

std::wstring newestAutoBackup()
{
    try {
        for (auto& entry : scanBackups()) {
            if (entry.automatic) {
                return std::move(entry.path);
            }
        }
    } catch (const std::exception&) {
        // A folder that cannot be listed gives no backup.
    }
    return {};
}

}  // namespace Edit
