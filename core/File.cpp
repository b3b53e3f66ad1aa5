/*
 * Wraps the platform layer's file in calls that raise: the layer returns false and leaves a last
 * error, which the wrappers turn into a logged exception naming the call. Atomic mode adds an
 * order of calls: open clears the failed flag, write or finish sets it when something goes wrong,
 * and close reads it to choose between replacing the old file and dropping the new one. The static
 * functions work on paths instead of an open object and cover whole text files, folder listings
 * and the program's data location.
 */
#include "core/File.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/Exception.h"
#include "core/FileError.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/Utf8.h"
#include "platform/shell/KnownFolder.h"

namespace System {

namespace {

Platform::Os::PosixFile::Mode modeOf(int mode)
{
    using Mode = Platform::Os::PosixFile::Mode;
    switch (mode) {
    case File::READ: return Mode::Read;
    case File::WRITE: return Mode::Write;
    case File::WRITE_SHARED: return Mode::WriteShared;
    case File::WRITE_KEEP: return Mode::WriteKeep;
    case File::SCRATCH: return Mode::Scratch;
    // open rejects modes outside READ to WRITE_ATOMIC first, so only WRITE_ATOMIC gets here.
    default: return Mode::WriteAtomic;
    }
}

// The text after the last "." that follows the last separator; npos when there is none.
std::size_t extensionStart(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) {
        return std::wstring::npos;
    }
    return dot + 1;
}

// Lists in UTF-16 code-unit order: characters above U+FFFF (surrogate pairs there)
// come between U+D7FF and U+E000.
std::uint32_t utf16Key(wchar_t c)
{
    const auto value = static_cast<std::uint32_t>(c);
    if (value < 0xD800) {
        return value;
    }
    if (value >= 0x10000) {
        // U+10000 to U+10FFFF become 0xD800 to 0x10D7FF, and U+D800 to U+FFFF move above them to
        // start at 0x11D800, so the three ranges never overlap. The result is only a sort key.
        return 0xD800 + (value - 0x10000);
    }
    return value + 0x110000;
}

}  // namespace

void File::open(const std::wstring& path, int mode)
{
    failed = false;
    bool opened = false;
    if (mode < READ || mode > WRITE_ATOMIC) {
        // A bad mode also closes whatever the object held and leaves EINVAL as the last error, so
        // the failure branch below reports it like a refused open.
        file.close();
        Platform::Os::setLastErrorFromErrno(EINVAL);
    } else {
        opened = file.open(Platform::Os::toFileSystemPath(path), modeOf(mode));
    }
    if (!opened) {
        // Read before the builders below run, as their logging could change the last error.
        const std::int32_t reason = Platform::Os::hresultFromWin32(Platform::Os::lastError());
        // Logged for the system's reason; the path goes with the error raised.
        makeLastErrorException("os::File::open", "System::File::open");
        throw FileError(makeFormattedException("System::File::open", "failed to open file.", L"%s", path.c_str()),
                        path, reason, mode != READ);
    }
}

bool File::isOpen() const
{
    return file.isOpen();
}

std::uint32_t File::read(void* buffer, std::uint32_t count)
{
    std::size_t done = 0;
    if (!file.read(buffer, count, done)) {
        throw makeLastErrorException("os::File::read", "System::File::read");
    }
    return static_cast<std::uint32_t>(done);
}

void File::readBlock(void* buffer, std::uint32_t count)
{
    std::size_t done = 0;
    if (!file.read(buffer, count, done)) {
        throw makeLastErrorException("os::File::read", "System::File::readBlock");
    }
    // The read itself succeeded, so there is no last error to report; a fixed Win32 code takes its
    // place.
    if (done != count) {
        throw makeWin32Exception("System::File::readBlock", 30);
    }
}

void File::write(const void* buffer, std::uint32_t count)
{
    std::size_t done = 0;
    const bool written = file.write(buffer, count, done);
    if (written && done == count) {
        return;
    }
    if (file.isAtomic()) {
        // The old file must survive a write that did not complete.
        failed = true;
        // With failed set first, a later close() will not go through finish() and put a partial
        // file in place of the old one.
        file.close();
    }
    if (!written) {
        throw makeLastErrorException("os::File::write", "System::File::write");
    }
    throw makeWin32Exception("System::File::write", 29);
}

void File::seek(std::int64_t offset, Origin origin)
{
    using PlatformOrigin = Platform::Os::PosixFile::Origin;
    const PlatformOrigin where = origin == Origin::Begin     ? PlatformOrigin::Begin
                                 : origin == Origin::Current ? PlatformOrigin::Current
                                                             : PlatformOrigin::End;
    if (!file.seek(offset, where)) {
        throw makeLastErrorException("os::File::seek", "System::File::seek");
    }
}

std::uint64_t File::getSize()
{
    std::uint64_t bytes = 0;
    if (!file.size(bytes)) {
        throw makeLastErrorException("os::File::size", "System::File::getSize");
    }
    return bytes;
}

void File::finish()
{
    const char* failedCall = "";
    // The layer puts the name of the step that failed into failedCall, so the error names that
    // step and not just finish.
    if (!file.finish(failedCall)) {
        failed = true;
        throw makeLastErrorException(failedCall, "System::File::finish");
    }
}

void File::close()
{
    // uncaught_exceptions() counts the exceptions in flight on this thread, so a close() reached
    // from a destructor during unwinding drops the new file instead of throwing a second
    // exception. File's own destructor is defaulted and does not come here: an atomic file needs
    // finish() or close() to take effect.
    if (file.isAtomic() && !failed && std::uncaught_exceptions() == 0) {
        finish();
        return;
    }
    file.close();
}

void File::removeAbandonedTemporaries(const std::wstring& path, const char* place)
{
    // A writer locks its temporary just after making it: one unheld that young may be
    // in that moment.
    constexpr std::int64_t kIdleSeconds = 10;
    const auto removed =
        Platform::Os::removeAbandonedTemporaries(Platform::Os::toFileSystemPath(path), kIdleSeconds);
    for (const auto& file : removed) {
        Log::infoW(place, L"stale temporary file removed. file=%s", Platform::Os::fromFileSystemPath(file).c_str());
    }
}

bool File::readTextFile(const std::wstring& path, std::wstring& text)
{
    // text is assigned last, so it keeps its old value whenever this returns false.
    try {
        File file;
        file.open(path, READ);
        const std::uint64_t fileSize = file.getSize();
        // A larger file would be read cut short and taken for the whole text.
        if (fileSize > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        const auto size = static_cast<std::uint32_t>(fileSize);
        std::string bytes(size, '\0');
        // The returned count is not needed: if the file shrank since getSize, the rest of bytes
        // stays NUL and the next step cuts it off.
        file.read(bytes.data(), size);
        bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
        // Older Japanese text files were written in CP932.
        text = Platform::Os::isValidUtf8(bytes) ? utf8ToWide(bytes) : cp932ToWide(bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool File::exists(const std::wstring& path)
{
    std::error_code error;
    // The error_code overload reports no failure by throwing; a path that cannot be examined
    // counts as absent.
    return std::filesystem::exists(Platform::Os::toFileSystemPath(path), error);
}

void File::createDirectory(const std::wstring& path)
{
    if (!Platform::Os::createDirectories(Platform::Os::toFileSystemPath(path))) {
        throw makeCreateDirectoryException(Platform::Os::lastError());
    }
}

std::vector<File::Entry> File::findFiles(const std::wstring& pattern, const std::optional<std::wstring>& folder)
{
    std::vector<Entry> entries;
    const std::size_t start = extensionStart(pattern);
    // Patterns without an extension, or with one starting with "*" such as "*.*", find nothing.
    if (start == std::wstring::npos || pattern.compare(start, 1, L"*") == 0) {
        return entries;
    }
    // For "*.txt" start is 2 and the length 3. Under "*.t*" the length is 2, so "a.txt" is skipped
    // below.
    const std::size_t extensionLength = pattern.size() - start;
    const auto where = Platform::Os::toFileSystemPath(pattern);
    // The search runs in the pattern's own folder; the folder argument only shapes the paths
    // returned.
    for (const auto& found : Platform::Os::listFolder(where.parent_path(), where.filename().string())) {
        if (found.folder) {
            continue;
        }
        const std::wstring name = Platform::Os::fromFileSystemPath(found.name);
        const std::size_t nameStart = extensionStart(name);
        // Only names with an extension of the pattern's length, as the pattern names one extension.
        if (nameStart == std::wstring::npos || name.size() - nameStart != extensionLength) {
            continue;
        }
        Entry entry;
        entry.path = folder ? FileName::expandedPath(*folder) + L"/" + name : name;
        FileName::expand(entry.path);
        // A file of 4,294,967,301 bytes shows as 5.
        entry.size = static_cast<std::uint32_t>(found.size);
        entry.lastWrite = found.lastWrite;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<File::Entry> File::findFolders(const std::wstring& pattern)
{
    std::vector<Entry> entries;
    const auto where = Platform::Os::toFileSystemPath(pattern);
    for (const auto& found : Platform::Os::listFolder(where.parent_path(), where.filename().string())) {
        if (!found.folder || found.name.empty() || found.name[0] == '.') {
            continue;
        }
        Entry entry;
        entry.path = FileName::expandedPath(Platform::Os::fromFileSystemPath(found.name));
        entry.size = static_cast<std::uint32_t>(found.size);
        entry.lastWrite = found.lastWrite;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<const File::Entry*> File::sortByName(const std::vector<Entry>& entries)
{
    std::vector<const Entry*> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries) {
        // The pointers stay valid only while entries lives and is not resized, so do not pass a
        // temporary.
        sorted.push_back(&entry);
    }
    // Compares whole paths, and case counts; the stable sort keeps entries with equal paths in
    // their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
        return std::lexicographical_compare(a->path.begin(), a->path.end(), b->path.begin(), b->path.end(),
                                            [](wchar_t x, wchar_t y) { return utf16Key(x) < utf16Key(y); });
    });
    return sorted;
}

std::wstring File::getSystemDirectory(KnownFolder folder)
{
    std::filesystem::path path;
    switch (folder) {
    // Without a default, an enumerator that has no case leaves path empty and ends in the error
    // below.
    case KnownFolder::ProgramData: path = Platform::Shell::genericDataFolder(); break;
    }
    if (path.empty()) {
        throw makeHResultException("shell::genericDataFolder", "System::File::getSystemDirectory",
                                   Platform::Os::kFail);
    }
    return Platform::Os::fromFileSystemPath(path);
}

}  // namespace System
