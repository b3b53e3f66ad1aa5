#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Platform::Os {

// The program's paths are wide and may hold "\" as separator; the file system takes UTF-8 with "/".
std::filesystem::path toFileSystemPath(const std::wstring& path);
std::wstring fromFileSystemPath(const std::filesystem::path& path);

// A file descriptor with the program's open modes. Every failing call leaves the
// thread's last error (ErrorCode.h) and returns false.
class PosixFile {
public:
    enum class Mode {
        Read,         // existing file, read only
        Write,        // create or truncate, write only
        WriteShared,  // the same; sharing is not emulated on this system
        WriteKeep,    // create when missing, content kept, position at the start
        Scratch,      // read and write, created anew and unlinked at once
        WriteAtomic,  // a temporary file beside the target, renamed over it by finish()
    };
    enum class Origin { Begin, Current, End };

    PosixFile() = default;
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool open(const std::filesystem::path& path, Mode mode);
    bool isOpen() const;

    // Both loop to the count, the end of the file or an error; done counts the bytes moved.
    bool read(void* buffer, std::size_t count, std::size_t& done);
    bool write(const void* buffer, std::size_t count, std::size_t& done);
    bool seek(std::int64_t offset, Origin origin);
    bool size(std::uint64_t& bytes);

    // Atomic mode: flushes, closes and renames the temporary file over the target,
    // keeping the target's permission bits. On failure the temporary file is gone and
    // failedCall names the call that failed.
    bool finish(const char*& failedCall);
    // Closes; an unfinished atomic file is removed, the target stays untouched.
    void close();

    bool isAtomic() const;
    // The temporary file of the atomic mode, empty otherwise.
    const std::filesystem::path& temporaryPath() const;

private:
    void discardTemporary();

    int fd = -1;
    Mode mode = Mode::Read;
    std::filesystem::path target;
    std::filesystem::path temporary;
};

// Whether finish() flushes atomic files to the disk before renaming them (on unless switched
// off). A process that is about to end by a crash may skip it: the kernel keeps what was
// written, and a flush on a busy disk can outlast the time the crash leaves it.
void setFlushOnFinish(bool flush);

// Removes the temporary files that atomic writes of the target left beside it when
// their process ended mid-write: those no writer holds that were last written
// idleSeconds or longer ago. Links to the target are followed as the writes follow
// them. The paths removed.
std::vector<std::filesystem::path> removeAbandonedTemporaries(const std::filesystem::path& target,
                                                               std::int64_t idleSeconds);

// Creates the folder and its missing parents; an existing folder is success.
bool createDirectories(const std::filesystem::path& path);
bool isDirectory(const std::filesystem::path& path);
// Whether this process may make and replace files in the folder (mode bits and capabilities).
bool canCreateIn(const std::filesystem::path& folder);
// Moves a file within one file system, replacing a target file of that name in one step
// (rename(2)); a folder in the target's place makes it fail.
bool renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

struct FolderEntry {
    std::string name;  // UTF-8, no folder
    bool folder = false;
    std::uint64_t size = 0;
    // 100-nanosecond steps since 1601-01-01 UTC, the program's file-time unit.
    std::uint64_t lastWrite = 0;
};

// Entries of the folder whose names match the pattern ("*" and "?" only), compared without case;
// "." and ".." are left out. Sorted by upper-cased name in code-point order, so every
// machine lists a folder the same way. A missing or unreadable folder gives an empty list.
std::vector<FolderEntry> listFolder(const std::filesystem::path& folder, const std::string& pattern);

}  // namespace Platform::Os
