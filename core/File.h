#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/PosixFile.h"

namespace System {

enum class KnownFolder {
    // The folder under which the program keeps its data when no "data" folder is
    // beside it: the user's data folder, since this system's machine-wide folders
    // are not writable by every user.
    ProgramData,
};

class File {
public:
    // Open modes.
    static constexpr int READ = 0;
    static constexpr int WRITE = 1;         // truncates in place: output files that stay readable when cut short
    static constexpr int WRITE_SHARED = 2;  // the log file
    static constexpr int WRITE_KEEP = 3;
    static constexpr int SCRATCH = 4;  // deleted by the system when closed
    // For the user's settings and work: the old file stays whole until finish() succeeds.
    static constexpr int WRITE_ATOMIC = 5;

    enum class Origin { Begin, Current, End };

    struct Entry {
        std::wstring path;
        std::uint32_t size = 0;  // low 32 bits
        std::uint64_t lastWrite = 0;  // 100-nanosecond steps since 1601-01-01 UTC
    };

    File() = default;
    // An unfinished atomic file is removed; the old file stays.
    ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The path is used as given (callers expand path variables first).
    void open(const std::wstring& path, int mode);
    bool isOpen() const;
    // Returns the bytes read; fewer than count at the end of the file.
    std::uint32_t read(void* buffer, std::uint32_t count);
    void readBlock(void* buffer, std::uint32_t count);
    // A failed write of an atomic file removes its temporary file.
    void write(const void* buffer, std::uint32_t count);
    void seek(std::int64_t offset, Origin origin);
    std::uint64_t getSize();
    // Atomic mode: makes the written file replace the old one; raises when flushing,
    // closing or renaming fails (the old file then stays). Other modes: close().
    void finish();
    // Atomic mode: finishes after complete writes; during unwinding or after a failed
    // write it only removes the temporary file (and never raises then).
    void close();

    // Removes the temporaries that atomic writes of the file at the path (used as given) left
    // beside it when their process ended mid-write, logging each under place. One that another
    // program's write still holds, or wrote moments ago, stays.
    static void removeAbandonedTemporaries(const std::wstring& path, const char* place);

    static bool readTextFile(const std::wstring& path, std::wstring& text);
    // Whether anything is at the path. Optional files are looked for first: opening an absent
    // one would log its failure as an error.
    static bool exists(const std::wstring& path);
    static void createDirectory(const std::wstring& path);
    // Files matching the pattern whose extension has the pattern's length; path is the
    // name, or the folder, "/" and the name when a folder is given. Sorted by upper-cased name.
    static std::vector<Entry> findFiles(const std::wstring& pattern,
                                        const std::optional<std::wstring>& folder = std::nullopt);
    // Sub-folders matching the pattern, names beginning with "." left out; path is the bare name.
    static std::vector<Entry> findFolders(const std::wstring& pattern);
    // Pointers into entries, ordered by path in UTF-16 code-unit order.
    static std::vector<const Entry*> sortByName(const std::vector<Entry>& entries);
    static std::wstring getSystemDirectory(KnownFolder folder);

private:
    Platform::Os::PosixFile file;
    bool failed = false;
};

}  // namespace System
