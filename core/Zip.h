#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::Shell {
class ZipArchive;
}

namespace System {

// A zip archive read as a folder tree: entry paths relative to its top level,
// with "\" between folder names; folders are not entries.
class Zip {
public:
    Zip();
    ~Zip();
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // The path is expanded by the caller. An archive whose central directory lists
    // more entries than the limit, folders included, raises before anything is listed.
    void openFile(const std::wstring& path, std::uint64_t entryLimit = UINT64_MAX);
    // For each folder level, every sub-folder's entries first (in the order the
    // archive first names them), then the level's own files.
    std::vector<std::wstring> getFileList() const;
    // The entry's bytes unconverted; an entry over the limit raises before it is read.
    std::string getFileText(const std::wstring& entry) const;
    // The size the archive states for the entry; 0 for no such entry.
    std::uint64_t getFileSize(const std::wstring& entry) const;
    // Copies each entry to the destination (ending in a separator) plus its path,
    // making folders as needed and replacing files. Entries that could leave the
    // destination are logged and skipped, see refusalOf. An entry that cannot be
    // copied, one that unpacks to more than its stated size among them, is not
    // written; the others are, and the first failure is raised at the end.
    void copyFile(const std::vector<std::wstring>& entries, const std::wstring& destination) const;

    // Why an entry path must not be written below a folder, or null when it may be:
    // "..", "%", a leading separator or drive, a link or other special file, no file.
    const char* refusalOf(const std::wstring& entry) const;

    // Text entries read whole are small files of a package.
    static constexpr std::uint64_t kTextLimit = 16u << 20;

private:
    struct Entry;
    const Entry* findEntry(const std::wstring& entry) const;
    void copyEntry(const Entry& entry, const std::wstring& entryPath, const std::wstring& destination) const;

    std::unique_ptr<Platform::Shell::ZipArchive> archive;
    std::vector<Entry> entries;
    // Each path's first entry, so that a lookup costs the same in any archive.
    std::unordered_map<std::wstring, std::size_t> entryIndex;
};

}  // namespace System
