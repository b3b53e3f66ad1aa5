#include "core/Zip.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/FolderBound.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/PosixFile.h"
#include "platform/shell/zip/ZipArchive.h"

namespace System {

namespace {

// HRESULT of a missing file, as the shell reports an entry it cannot find.
constexpr std::int32_t kFileNotFound = static_cast<std::int32_t>(0x80070002u);

// The stored name with "\" between its parts and no separator at either end.
std::wstring entryPathOf(const std::wstring& name)
{
    std::wstring path = name;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    while (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

bool isLink(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(Platform::Os::toFileSystemPath(path), error));
}

// A folder of the tree: its sub-folders in the order first met, then its files.
struct Folder {
    std::vector<std::wstring> order;
    std::map<std::wstring, Folder> folders;
    std::vector<std::wstring> files;

    Folder& child(const std::wstring& name)
    {
        auto [it, added] = folders.try_emplace(name);
        if (added) {
            order.push_back(name);
        }
        return it->second;
    }

    // The prefix is one buffer for the whole walk: a copy at each level would keep
    // every level's path alive at once, which a deep entry name makes gigabytes.
    void list(std::wstring& prefix, std::vector<std::wstring>& out) const
    {
        const std::size_t length = prefix.size();
        for (const std::wstring& name : order) {
            prefix.append(name).append(L"\\");
            folders.at(name).list(prefix, out);
            prefix.resize(length);
        }
        for (const std::wstring& name : files) {
            out.push_back(prefix + name);
        }
    }
};

}  // namespace

struct Zip::Entry {
    std::wstring path;
    const Platform::Shell::ZipArchive::Member* member;
};

Zip::Zip() = default;
Zip::~Zip() = default;

void Zip::openFile(const std::wstring& path, std::uint64_t entryLimit)
{
    archive = std::make_unique<Platform::Shell::ZipArchive>();
    entries.clear();
    entryIndex.clear();
    std::string error;
    if (!archive->open(Platform::Os::toFileSystemPath(path), error, entryLimit)) {
        archive.reset();
        throw makeException("System::Zip::openFile", "Platform::Shell::ZipArchive::open() failed.", error);
    }
    for (const auto& member : archive->members()) {
        if (!member.folder) {
            entries.push_back({entryPathOf(member.name), &member});
            entryIndex.try_emplace(entries.back().path, entries.size() - 1);
        }
    }
}

std::vector<std::wstring> Zip::getFileList() const
{
    Folder root;
    for (const Entry& entry : entries) {
        Folder* folder = &root;
        std::size_t start = 0;
        for (std::size_t next; (next = entry.path.find(L'\\', start)) != std::wstring::npos; start = next + 1) {
            folder = &folder->child(entry.path.substr(start, next - start));
        }
        const std::wstring name = entry.path.substr(start);
        // "." and ".." are no files of a folder.
        if (!name.empty() && name != L"." && name != L"..") {
            folder->files.push_back(name);
        }
    }
    std::vector<std::wstring> list;
    std::wstring prefix;
    root.list(prefix, list);
    return list;
}

const Zip::Entry* Zip::findEntry(const std::wstring& entry) const
{
    const auto found = entryIndex.find(entryPathOf(entry));
    return found == entryIndex.end() ? nullptr : &entries[found->second];
}

std::uint64_t Zip::getFileSize(const std::wstring& entry) const
{
    const Entry* found = findEntry(entry);
    return found == nullptr ? 0 : found->member->size;
}

std::string Zip::getFileText(const std::wstring& entry) const
{
    static constexpr const char* kPlace = "System::Zip::getFileText";
    const Entry* found = findEntry(entry);
    if (found == nullptr) {
        throw makeHResultException("rootFolder->ParseDisplayName", kPlace, kFileNotFound);
    }
    if (found->member->size > kTextLimit) {
        throw makeException(kPlace, "file too large.", wideToUtf8(entry));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(found->member->size));
    std::string error;
    const bool read = archive->read(
        found->member->index,
        [&bytes](const char* data, std::size_t size) {
            if (bytes.size() + size > kTextLimit) {
                return false;
            }
            bytes.append(data, size);
            return true;
        },
        error);
    if (!read) {
        throw makeException(kPlace, "stream->Read() failed.", error);
    }
    return bytes;
}

const char* Zip::refusalOf(const std::wstring& entry) const
{
    if (entry.empty() || entry.front() == L'/' || entry.front() == L'\\') {
        return "absolute path";
    }
    if (entry.size() >= 2 && entry[1] == L':') {
        return "drive path";
    }
    if (entry.find(L'%') != std::wstring::npos) {
        return "path variable";
    }
    for (std::size_t start = 0;;) {
        const std::size_t next = entry.find_first_of(L"/\\", start);
        const std::wstring part = entry.substr(start, next == std::wstring::npos ? std::wstring::npos : next - start);
        if (part == L".." || part == L".") {
            return "parent folder";
        }
        if (next == std::wstring::npos) {
            break;
        }
        start = next + 1;
    }
    if (entry.find(L'\0') != std::wstring::npos) {
        return "zero in name";
    }
    const Entry* found = findEntry(entry);
    if (found == nullptr) {
        return "no such file";
    }
    if (found->member->special) {
        return "link or special file";
    }
    return nullptr;
}

void Zip::copyFile(const std::vector<std::wstring>& list, const std::wstring& destination) const
{
    static constexpr const char* kPlace = "System::Zip::copyFile";
    // One entry that fails does not keep the others from their place; the first
    // failure is raised once all were tried.
    std::exception_ptr firstFailure;
    for (const std::wstring& entry : list) {
        Log::infoW(kPlace, L"copy : %s -> %s", entry.c_str(), destination.c_str());
        if (const char* refusal = refusalOf(entry)) {
            Log::warnW(kPlace, L"refused : %s (%s)", entry.c_str(), utf8ToWide(refusal).c_str());
            continue;
        }
        try {
            copyEntry(*findEntry(entry), entryPathOf(entry), destination);
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
}

void Zip::copyEntry(const Entry& entry, const std::wstring& entryPath, const std::wstring& destination) const
{
    static constexpr const char* kPlace = "System::Zip::copyFile";
    const std::wstring root = FileName::expandedPath(destination);
    const std::wstring target = FileName::expandedPath(destination + entryPath);
    // A link among the folders that leads out of the destination refuses the entry,
    // before any folder is made and again once they exist; so does a link in the
    // file's own place, which the atomic write would follow.
    if (!isInsideFolder(target, root)) {
        Log::warnW(kPlace, L"refused : %s (outside the destination)", entryPath.c_str());
        return;
    }
    File::createDirectory(FileName::getFolder(target) + L"/");
    if (!isInsideFolder(target, root) || isLink(target)) {
        Log::warnW(kPlace, L"refused : %s (outside the destination)", entryPath.c_str());
        return;
    }
    File out;
    out.open(target, File::WRITE_ATOMIC);
    std::exception_ptr writeFailure;
    std::string failure;
    // The library checks what it unpacks against the stored checksum only: a small
    // entry may unpack to any size. Past the size it states, nothing more is written.
    const std::uint64_t stated = entry.member->size;
    std::uint64_t written = 0;
    bool larger = false;
    const bool read = archive->read(
        entry.member->index,
        [&](const char* data, std::size_t size) {
            if (size > stated - written) {
                larger = true;
                return false;
            }
            written += size;
            try {
                out.write(data, static_cast<std::uint32_t>(size));
                return true;
            } catch (...) {
                writeFailure = std::current_exception();
                return false;
            }
        },
        failure);
    if (writeFailure) {
        std::rethrow_exception(writeFailure);
    }
    if (larger) {
        throw makeException(kPlace, "file larger than the archive states.", wideToUtf8(entryPath));
    }
    if (!read) {
        throw makeException(kPlace, "fileOperation->PerformOperations() failed.", failure);
    }
    out.finish();
}

}  // namespace System
