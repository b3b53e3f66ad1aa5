/*
 * Carries the program's file access on POSIX descriptors: path conversion, reading and writing,
 * atomic replacement, and folder work. An atomic write goes to a locked temporary beside the
 * target; finish() flushes it, closes it and renames it over the target, and closing before that
 * discards it. The temporary's name and lock are a contract between open() and
 * removeAbandonedTemporaries(), which uses both to tell leftovers from files in use. System errors
 * are passed on through the thread's last error, so errno is saved before any cleanup that could
 * change it.
 */
#include "platform/os/PosixFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <random>
#include <string_view>

#include "platform/os/ErrorCode.h"
#include "platform/os/RegularFile.h"
#include "platform/os/Utf8.h"

namespace Platform::Os {

namespace {

// One switch for the whole process, read by finish() on whatever thread it runs; hence atomic.
std::atomic<bool> flushOnFinish{true};

// Call it directly after the failing system call, before anything else can change errno. The
// constant result lets callers return it.
bool fail()
{
    setLastErrorFromErrno(errno);
    return false;
}

std::uint64_t fileTime(const struct timespec& t)
{
    // Seconds from 1601-01-01 to 1970-01-01.
    constexpr std::int64_t kEpochDifference = 11644473600LL;
    // A second has 10000000 steps of 100 ns, so 1970-01-01 becomes 116444736000000000. Times
    // before 1601 would be negative and are clamped to 0.
    const std::int64_t steps = (static_cast<std::int64_t>(t.tv_sec) + kEpochDifference) * 10000000LL + t.tv_nsec / 100;
    return steps < 0 ? 0 : static_cast<std::uint64_t>(steps);
}

std::wstring upperCased(const std::string& name)
{
    std::wstring text = decodeUtf8(name);
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    return text;
}

// The final file a chain of symbolic links leads to, so that replacing it keeps the links.
std::filesystem::path followLinks(std::filesystem::path path)
{
    // The limit ends a cycle of links, which would otherwise never stop. A path that does not
    // exist is no link and comes back unchanged.
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
            break;
        }
        const auto next = std::filesystem::read_symlink(path, ec);
        if (ec) {
            break;
        }
        // A relative link counts from the folder that holds the link, not from the current folder.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

void syncFolder(const std::filesystem::path& folder)
{
    // A bare file name has an empty parent, which stands for the current folder.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // The rename is already visible; a folder that cannot be flushed only weakens
        // what survives a power cut, so it is not reported.
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void setFlushOnFinish(bool flush)
{
    flushOnFinish.store(flush);
}

std::filesystem::path toFileSystemPath(const std::wstring& path)
{
    std::wstring text = path;
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return std::filesystem::path(encodeUtf8(text));
}

std::wstring fromFileSystemPath(const std::filesystem::path& path)
{
    // Separators stay "/", so a path that came in with "\" does not get them back.
    return decodeUtf8(path.native());
}

PosixFile::~PosixFile()
{
    close();
}

bool PosixFile::open(const std::filesystem::path& path, Mode newMode)
{
    // Must run before the mode changes: close() looks at the old mode to decide whether a pending
    // temporary has to be discarded.
    close();
    mode = newMode;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::Write:
    case Mode::WriteShared: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::WriteKeep: flags |= O_WRONLY | O_CREAT; break;
    case Mode::Scratch: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    // O_EXCL makes the open fail when the name exists, so a temporary never takes over a file
    // already there.
    case Mode::WriteAtomic: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    }
    if (mode == Mode::Read) {
        // Media and project files are read from regular files only.
        fd = openRegularFile(path);
        return fd >= 0;
    }
    if (mode != Mode::WriteAtomic) {
        fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) {
            return fail();
        }
        // Once unlinked, the file lives on through the descriptor alone and its space is released
        // at close, even if the process dies.
        if (mode == Mode::Scratch && ::unlink(path.c_str()) != 0) {
            const int error = errno;
            ::close(fd);
            fd = -1;
            setLastErrorFromErrno(error);
            return false;
        }
        return true;
    }

    // From here on, atomic mode only. The target itself is not opened; it is examined and later
    // replaced.
    target = followLinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        setLastErrorFromErrno(EISDIR);
        target.clear();
        return false;
    }
    // A read-only file, or one the user may not write, stays as it is, as with the in-place modes.
    if (exists && (old.st_mode & 0222) == 0) {
        setLastErrorFromErrno(EACCES);
        target.clear();
        return false;
    }
    // A rename needs rights on the folder, not on the file, so without this test a file the user
    // may not write would be replaced. The mode bits are tested separately above because access()
    // grants root writing regardless of them.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        target.clear();
        return fail();
    }
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // 13 characters and the NUL fit the buffer. isTemporaryName() must accept this very form,
        // or leftovers are not found.
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        // Staying in the target's folder keeps both names on one file system, which rename()
        // requires.
        auto candidate = target;
        candidate += suffix;
        fd = ::open(candidate.c_str(), flags, 0666);
        if (fd >= 0) {
            // Held until the file is renamed or discarded: a temporary no one holds was
            // left by a writer that died (removeAbandonedTemporaries). One held at once
            // is being removed as such, between its making and this lock; another name is taken.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                temporary = candidate;
                break;
            }
            ::close(fd);
            fd = -1;
            continue;
        }
        // Only a name already taken is worth another try; other errors, such as a missing folder,
        // would repeat.
        if (errno != EEXIST) {
            target.clear();
            return fail();
        }
    }
    if (fd < 0) {
        target.clear();
        return fail();
    }
    // The new file got its bits from 0666 and the umask. The old ones are restored before the
    // rename, so the target does not appear with different permissions in between.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int error = errno;
        discardTemporary();
        setLastErrorFromErrno(error);
        return false;
    }
    return true;
}

bool PosixFile::isOpen() const
{
    return fd >= 0;
}

// The end of the file is success with done below count, so callers must compare the two. On an
// error, done still tells how much arrived.
bool PosixFile::read(void* buffer, std::size_t count, std::size_t& done)
{
    done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        // One call may move no more than SSIZE_MAX, the largest count its result can express.
        const ssize_t n = ::read(fd, bytes + done, std::min<std::size_t>(count - done, SSIZE_MAX));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool PosixFile::write(const void* buffer, std::size_t count, std::size_t& done)
{
    done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, std::min<std::size_t>(count - done, SSIZE_MAX));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        // Without this, a write that makes no progress would loop forever.
        if (n == 0) {
            setLastErrorFromErrno(EIO);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool PosixFile::seek(std::int64_t offset, Origin origin)
{
    const int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    if (::lseek(fd, static_cast<off_t>(offset), whence) < 0) {
        return fail();
    }
    return true;
}

bool PosixFile::size(std::uint64_t& bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return fail();
    }
    bytes = static_cast<std::uint64_t>(info.st_size);
    return true;
}

// The order matters: data is flushed before the rename, so that after a power cut the target's
// name does not lead to unwritten content, and the folder is flushed after it, so that the new
// name lasts. In the other modes this is a plain close that returns true and leaves failedCall
// alone.
bool PosixFile::finish(const char*& failedCall)
{
    if (mode != Mode::WriteAtomic) {
        close();
        return true;
    }
    // Reached when open() failed or finish() already ran.
    if (fd < 0) {
        failedCall = "os::File::finish";
        setLastErrorFromErrno(EBADF);
        return false;
    }
    if (flushOnFinish.load() && ::fsync(fd) != 0) {
        const int error = errno;
        discardTemporary();
        failedCall = "os::File::sync";
        setLastErrorFromErrno(error);
        return false;
    }
    const int closing = fd;
    // Cleared first, because Linux releases the descriptor even when close reports an error;
    // discardTemporary() closing that number again could hit a file opened by another thread.
    fd = -1;
    if (::close(closing) != 0) {
        const int error = errno;
        discardTemporary();
        failedCall = "os::File::close";
        setLastErrorFromErrno(error);
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discardTemporary();
        failedCall = "os::File::rename";
        setLastErrorFromErrno(error);
        return false;
    }
    if (flushOnFinish.load()) {
        syncFolder(target.parent_path());
    }
    // With both paths empty, a later close() or the destructor finds nothing to remove, and
    // isAtomic() turns false.
    temporary.clear();
    target.clear();
    return true;
}

void PosixFile::close()
{
    // The mode outlives finish() and a failed open(); discardTemporary() then has nothing left to
    // do.
    if (mode == Mode::WriteAtomic) {
        discardTemporary();
        return;
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool PosixFile::isAtomic() const
{
    return mode == Mode::WriteAtomic && !temporary.empty();
}

const std::filesystem::path& PosixFile::temporaryPath() const
{
    return temporary;
}

// Brings the object back to its unopened state apart from the mode. It may change errno, so
// callers save the error first.
void PosixFile::discardTemporary()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    target.clear();
}

namespace {

bool isTemporaryName(const std::string& name, const std::string& targetName)
{
    // "<target>.<8 hex digits>.tmp", as open() names them.
    constexpr std::size_t kSuffix = 13;
    // The length is tested first, which makes the fixed positions below valid. For "a.txt",
    // "a.txt.0012abcd.tmp" has 5 + 13 characters and matches.
    if (name.size() != targetName.size() + kSuffix || name.compare(0, targetName.size(), targetName) != 0) {
        return false;
    }
    const std::string_view suffix = std::string_view(name).substr(targetName.size());
    return suffix.front() == '.' && suffix.substr(9) == ".tmp"
           && std::all_of(suffix.begin() + 1, suffix.begin() + 9, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Failures are skipped silently, so the result lists just what was really deleted. The age limit
// covers the moments when a living writer's file carries no lock.
std::vector<std::filesystem::path> removeAbandonedTemporaries(const std::filesystem::path& path, std::int64_t idleSeconds)
{
    std::vector<std::filesystem::path> removed;
    const std::filesystem::path target = followLinks(path);
    const std::string targetName = target.filename().native();
    if (targetName.empty()) {
        return removed;
    }
    const std::filesystem::path folder = target.parent_path();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return removed;
    }
    // Wall-clock time, since modification times are compared with it.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, targetName)) {
            continue;
        }
        const std::filesystem::path candidate = folder / entry->d_name;
        // O_NOFOLLOW refuses a link under such a name, and O_NONBLOCK keeps a pipe from stalling
        // the open.
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat held {};
        // The name is looked up again after the lock: its writer may have renamed the file
        // meanwhile, and device and inode then no longer agree with the open descriptor.
        struct stat named {};
        // Only a plain file that no writer holds, written last a while ago (its writer
        // locks it just after making it), and still the file of that name.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && now.tv_sec - held.st_mtim.tv_sec >= idleSeconds && ::lstat(candidate.c_str(), &named) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino && ::unlink(candidate.c_str()) == 0) {
            removed.push_back(candidate);
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool createDirectories(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        setLastErrorFromErrno(ec.value());
        return false;
    }
    // Something other than a folder at the path is reported as EEXIST.
    if (!std::filesystem::is_directory(path, ec)) {
        setLastErrorFromErrno(EEXIST);
        return false;
    }
    return true;
}

bool isDirectory(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool canCreateIn(const std::filesystem::path& folder)
{
    // Writing allows adding and removing names in a folder, and the execute bit allows reaching
    // them; both are needed.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

std::vector<FolderEntry> listFolder(const std::filesystem::path& folder, const std::string& pattern)
{
    std::vector<FolderEntry> entries;
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    DIR* dir = ::opendir(where.c_str());
    if (dir == nullptr) {
        setLastErrorFromErrno(errno);
        return entries;
    }
    // Only "*" and "?" are wildcards in the program's patterns.
    std::string wildcard;
    // fnmatch also knows bracket sets and backslash escapes, so these are escaped to match
    // themselves: "a[1]*" becomes "a\[1\]*".
    for (const char c : pattern) {
        if (c == '[' || c == ']' || c == '\\') {
            wildcard += '\\';
        }
        wildcard += c;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // FNM_PERIOD is not set, so "*" also matches names that begin with a dot.
        if (::fnmatch(wildcard.c_str(), name.c_str(), FNM_CASEFOLD) != 0) {
            continue;
        }
        struct stat info {};
        // Flag 0 follows links, so a link to a folder is listed as a folder, with the size and
        // time of what it leads to.
        if (::fstatat(dirFd, name.c_str(), &info, 0) != 0) {
            continue;  // a dangling link or a file removed meanwhile
        }
        FolderEntry entry;
        entry.name = name;
        entry.folder = S_ISDIR(info.st_mode);
        entry.size = static_cast<std::uint64_t>(info.st_size);
        entry.lastWrite = fileTime(info.st_mtim);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Each name is upper-cased once, not at every comparison; the index leads back to its entry.
    // "b", "a", "A" get the keys B, A, A and come out as "A", "a", "b".
    std::vector<std::pair<std::wstring, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keys.emplace_back(upperCased(entries[i].name), i);
    }
    // Names that differ only in case follow in byte order, so the order never depends on the folder.
    std::sort(keys.begin(), keys.end(), [&entries](const auto& a, const auto& b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        return entries[a.second].name < entries[b.second].name;
    });
    // Entries are moved only after sorting, since the comparison still reads their names.
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys) {
        sorted.push_back(std::move(entries[key.second]));
    }
    return sorted;
}

}  // namespace Platform::Os
