/*
 * Resolves path variables such as %Plugin% to real folders, and takes paths and file-dialog
 * filters apart. The first expand of a variable fills one shared table through
 * initializeVariableList, which also makes the folders and clears out old temporaries; later calls
 * only look tokens up. resetVariableList empties the table so that it is filled again. The filter
 * functions share filterPatterns, which cuts the filter's NUL-separated list into tokens.
 */
#include "core/FileName.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <filesystem>
#include <cstdio>
#include <cwctype>
#include <unordered_map>

#include "core/Exception.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/PosixFile.h"
#include "platform/os/Process.h"

namespace System::FileName {

namespace {

struct VariableTable {
    // Keys keep both percent signs, as in "%Plugin%", and are matched case for case.
    std::unordered_map<std::wstring, std::wstring> folders;
    std::wstring installFolder;  // set by tests only
    // The last folder that could not be made or written to in the latest fill; empty if there was
    // none.
    std::wstring unwritableFolder;
};

// Filled once on the interface thread before any worker starts, read without a lock afterwards.
VariableTable& variableTable()
{
    static VariableTable table;
    return table;
}

void define(const std::wstring& token, const std::wstring& folder)
{
    // emplace keeps the first value if the token is already there, so a refill needs the table
    // cleared first.
    variableTable().folders.emplace(token, folder);
}

std::wstring lowerCased(std::wstring text)
{
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return text;
}

std::size_t lastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"/\\");
}

// The patterns of a filter, each cut into its tokens.
std::vector<std::vector<std::wstring>> filterPatterns(const wchar_t* filter)
{
    std::vector<std::vector<std::wstring>> patterns;
    if (filter == nullptr) {
        return patterns;
    }
    const wchar_t* p = filter;
    // The list is pairs of NUL-terminated strings closed by an empty one: "Image\0*.png;*.jpg\0\0"
    // gives one pattern with the tokens "*.png" and "*.jpg".
    while (*p != 0) {
        p += std::wcslen(p) + 1;  // the description
        if (*p == 0) {
            break;
        }
        const std::wstring pattern = p;
        p += pattern.size() + 1;
        std::vector<std::wstring> tokens;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = pattern.find(L';', start);
            // A trailing ";" adds an empty token, which isExtensionToken turns down.
            tokens.push_back(pattern.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
            if (end == std::wstring::npos) {
                break;
            }
            start = end + 1;
        }
        patterns.push_back(std::move(tokens));
    }
    return patterns;
}

bool isExtensionToken(const std::wstring& token)
{
    // "*." passes with nothing after the dot, so callers may get an empty extension.
    return token.size() >= 2 && token[0] == L'*' && token[1] == L'.';
}


// The atomic writer's temporary files are "<target>.<8 hex digits>.tmp". One left
// by a process that was killed mid-save is removed; a young one may belong to a
// save still running in another instance and stays.
void removeStaleTemporaries(const std::wstring& folder)
{
    constexpr auto kStaleAfter = std::chrono::minutes(10);
    const std::filesystem::path path = Platform::Os::toFileSystemPath(folder);
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) {
        return;
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // A dot, eight digits and ".tmp" make 13 characters, so 14 asks for a target name of at
        // least one: "a.0123abcd.tmp" just fits.
        if (name.size() < 14 || name.compare(name.size() - 4, 4, ".tmp") != 0 || name[name.size() - 13] != '.') {
            continue;
        }
        if (!std::all_of(name.end() - 12, name.end() - 4, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            continue;
        }
        std::error_code fileError;
        if (!entry.is_regular_file(fileError)) {
            continue;
        }
        const auto written = std::filesystem::last_write_time(entry.path(), fileError);
        // A write time in the future gives a negative age, below the limit, so that file stays
        // too.
        if (fileError || now - written < kStaleAfter) {
            continue;
        }
        if (std::filesystem::remove(entry.path(), fileError)) {
            Log::infoW("System::FileName::initializeVariableList", L"stale temporary file removed. file=%s",
                       Platform::Os::fromFileSystemPath(entry.path()).c_str());
        }
    }
}

}  // namespace

void expand(std::wstring& path)
{
    if (path.empty() || path.find(L'%') == std::wstring::npos) {
        return;
    }
    // "%name%" at the start, name not empty; searched by hand, since a regular
    // expression engine recurses once per character of a long outside value.
    if (path[0] != L'%') {
        return;
    }
    const std::size_t close = path.find(L'%', 1);
    // With no closing sign, or with "%%" and so an empty name, the path stays as it is.
    if (close == std::wstring::npos || close == 1) {
        return;
    }
    const std::wstring token = path.substr(0, close + 1);
    if (variableTable().folders.empty()) {
        initializeVariableList();
    }
    const auto found = variableTable().folders.find(token);
    if (found == variableTable().folders.end()) {
        return;
    }
    const std::wstring folder = found->second;
    replaceAll(path, token, folder);
}

const std::wstring& unwritableDataFolder()
{
    return variableTable().unwritableFolder;
}

bool fitsPathLimit(const std::wstring& path)
{
    // The limit counts UTF-8 bytes and includes the terminator, hence "<": 1,400 kana take 4,200
    // bytes and are too long for Linux's 4,096.
    return wideToUtf8(path).size() < PATH_MAX;
}

std::wstring expandedPath(const std::wstring& path)
{
    std::wstring copy = path;
    expand(copy);
    return copy;
}

void initializeVariableList()
{
    constexpr const char* kPlace = "System::FileName::initializeVariableList";
    std::wstring install = variableTable().installFolder;
    if (install.empty()) {
        const auto executable = Platform::Os::executablePath();
        if (executable.empty() || !executable.has_parent_path()) {
            throw makeHResultException("os::executablePath", kPlace, Platform::Os::kFail);
        }
        install = Platform::Os::fromFileSystemPath(executable.parent_path());
    }
    define(L"%AppInstall%", install);

    std::wstring data = install + L"/data";
    // A data folder beside the program is used only if it exists already; it is not made there.
    if (!Platform::Os::isDirectory(Platform::Os::toFileSystemPath(data))) {
        data = File::getSystemDirectory(KnownFolder::ProgramData) + L"/quelmo2";
    }
    // A folder that cannot be made (a read-only medium, no rights) reads as empty;
    // the program still starts, and says once that nothing will be saved there.
    auto makeFolder = [](const std::wstring& folder) {
        try {
            File::createDirectory(folder);
            // Making the folder is not enough: one that exists may still refuse new files.
            if (Platform::Os::canCreateIn(Platform::Os::toFileSystemPath(folder))) {
                return true;
            }
        } catch (const std::exception&) {
            // The error's builder has logged the failing call.
        }
        variableTable().unwritableFolder = folder;
        Log::warnW("System::FileName::initializeVariableList",
                   L"data folder not writable; nothing will be saved there. folder=%s", folder.c_str());
        return false;
    };
    variableTable().unwritableFolder.clear();
    const bool dataMade = makeFolder(data);
    // Defined even when the folder could not be made; otherwise expand would leave the raw token
    // in paths.
    define(L"%AppData%", data);
    removeStaleTemporaries(data);

    static const wchar_t* const kFolders[] = {
        L"Plugin", L"Script", L"Default", L"Alias", L"Preset", L"Figure",
        L"Transition", L"Language", L"Backup", L"Log", L"Package",
    };
    // With dataMade false, makeFolder is not called in this loop, so unwritableFolder keeps naming
    // the data folder.
    for (const wchar_t* name : kFolders) {
        const std::wstring folder = data + L"/" + name;
        // Without the data folder its sub-folders cannot be made either: one warning says it.
        if (dataMade && makeFolder(folder)) {
            removeStaleTemporaries(folder);
        }
        define(std::wstring(L"%") + name + L"%", folder);
    }
}

void resetVariableList(const std::wstring& installFolder)
{
    // With the table empty, the next expand of a variable runs initializeVariableList again, now
    // with this folder.
    variableTable().folders.clear();
    variableTable().installFolder = installFolder;
}

std::wstring getFolder(const std::wstring& path)
{
    const std::size_t separator = lastSeparator(path);
    // Both "b.txt" and "/b.txt" give an empty folder; "a/b.txt" gives "a".
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring getBaseName(const std::wstring& path)
{
    const std::size_t separator = lastSeparator(path);
    const std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
    const std::size_t dot = name.find_last_of(L'.');
    // Only the last extension goes: "a/b.tar.gz" gives "b.tar", and ".name" gives an empty string.
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring getExtension(const std::wstring& path)
{
    const std::size_t separator = lastSeparator(path);
    const std::size_t dot = path.find_last_of(L'.');
    // In "d.x/file" the last dot is part of the folder, so there is no extension.
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
        return std::wstring();
    }
    return lowerCased(path.substr(dot + 1));
}

std::wstring makeTimestampedName(const std::wstring& prefix, const std::wstring& name, const std::wstring& extension)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0. Milliseconds are cut, not rounded: 5,999,999 ns
    // gives 005. With the year first and the fields padded, stamps sort by local time.
    std::snprintf(stamp, sizeof stamp, "_%02d-%02d-%02d_%02d-%02d-%02d-%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
    std::wstring text = name + std::wstring(stamp, stamp + std::char_traits<char>::length(stamp));
    // The name and its stamp fit a buffer of 260 characters with its terminator.
    if (text.size() > 259) {
        text.resize(259);
    }
    // The extension goes on after the cut, so it stays whole. A variable is expanded only if it
    // opens the joined path.
    return expandedPath(prefix + text + L"." + extension);
}

std::vector<std::wstring> getFilterExtensions(const wchar_t* filter)
{
    std::vector<std::wstring> extensions;
    for (const auto& tokens : filterPatterns(filter)) {
        for (const auto& token : tokens) {
            // Skips "*." and wildcards such as "*.*"; "*.PNG" yields "png". Duplicates stay in the
            // result.
            if (!isExtensionToken(token) || token.size() == 2 || token[2] == L'*') {
                continue;
            }
            extensions.push_back(lowerCased(token.substr(2)));
        }
    }
    return extensions;
}

int findFilterIndex(const wchar_t* filter, const std::wstring& path)
{
    const std::wstring extension = getExtension(path);
    int index = 0;
    for (const auto& tokens : filterPatterns(filter)) {
        ++index;
        for (const auto& token : tokens) {
            // A path without an extension matches only a "*." token, and "*.*" compares as a
            // literal "*".
            if (isExtensionToken(token) && lowerCased(token.substr(2)) == extension) {
                return index;
            }
        }
    }
    return 0;
}

std::wstring getFilterExtension(const wchar_t* filter, int index)
{
    const auto patterns = filterPatterns(filter);
    // Zero and negative indexes fall back to the first pattern; 3 means patterns[2].
    const std::size_t wanted = index <= 0 ? 0 : static_cast<std::size_t>(index - 1);
    if (wanted >= patterns.size()) {
        return std::wstring();
    }
    for (const auto& token : patterns[wanted]) {
        if (isExtensionToken(token)) {
            // There is no wildcard check here, unlike in getFilterExtensions: "*.*" gives "*".
            return lowerCased(token.substr(2));
        }
    }
    return std::wstring();
}

}  // namespace System::FileName
