/*
 * Runs System::File against real files in a temporary folder: open modes, short reads, failing
 * writes, text decoding and folder listings. Much of it concerns WRITE_ATOMIC, where data goes to
 * a temporary file beside the target and replaces it only on finish() or a normal close(); an
 * error, an unwinding exception or plain destruction leaves the old file in place. Failures arrive
 * as std::runtime_error, whose text the tests compare. The fixture also installs a log handler
 * that collects each line in a vector, and removes it before the fixture object goes away.
 */
#include "core/File.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FileError.h"
#include "core/Log.h"
#include "platform/os/ErrorCode.h"
#include "platform/os/PosixFile.h"
#include "FileText.h"

namespace file_test {

namespace fs = std::filesystem;

namespace {

using TestSupport::readText;
using TestSupport::writeText;

std::wstring wide(const fs::path& path)
{
    return Platform::Os::fromFileSystemPath(path);
}

// Sorted because directory_iterator promises no order. It returns names beginning with a dot too,
// so a leftover temporary file shows up whatever it is called.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order of the entries, so comparisons of its result also check how the listing was
// sorted.
std::vector<std::wstring> paths(const std::vector<System::File::Entry>& entries)
{
    std::vector<std::wstring> out;
    for (const auto& entry : entries) {
        out.push_back(entry.path);
    }
    return out;
}

class FileTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("QV_TEST_TMP");
        // The path returned by temp_directory_path() lives until the end of this statement, so its
        // pointer is still valid while the new path copies it.
        folder = fs::path(base ? base : fs::temp_directory_path().c_str()) / "files";
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The handler is global and holds a pointer to this fixture, so TearDown() has to replace
        // it before the object is destroyed.
        System::Log::handler = [this](const System::Log::Type* type, const char* source, const char* message) {
            lines.push_back(std::string(type->name) + "|" + source + "|" + message);
        };
    }

    void TearDown() override
    {
        System::Log::handler = System::Log::discardLine;
        fs::remove_all(folder);
    }

    fs::path folder;
    std::vector<std::string> lines;
};

TEST_F(FileTest, OpeningAMissingFileLogsTheReasonAndRaisesWithThePath)
{
    const fs::path missing = folder / "missing.txt";
    System::File file;
    try {
        file.open(wide(missing), System::File::READ);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        // what() stays in English and carries the path but not the reason; describeError() gives
        // the Japanese text with both.
        EXPECT_EQ(std::string(error.what()),
                  "failed to open file.\n\n[Note]\n" + missing.string() + "\n\n[Place]\nSystem::File::open()");
        // What a box shows instead.
        EXPECT_EQ(System::describeError(error), L"ファイルを開けませんでした\n\n" + missing.wstring()
                                                    + L"\n\nそのようなファイルやディレクトリはありません");
    }
    // Two lines are expected in this order: the failed system call with its reason, then the error
    // with the path. ASSERT protects the indexing below.
    ASSERT_EQ(lines.size(), 2u);
    // Searches within the line, because the handler puts the type and source in front of the
    // message.
    EXPECT_NE(lines[0].find("os::File::open() failed in System::File::open() [No such file or directory] "
                            "(HRESULT: 0x80070002)"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("failed to open file. in System::File::open() [" + missing.string() + "]"),
              std::string::npos)
        << lines[1];
    // A failed open must leave the object closed.
    EXPECT_FALSE(file.isOpen());
}

TEST_F(FileTest, BackslashPathsReachTheFile)
{
    fs::create_directories(folder / "sub");
    writeText(folder / "sub" / "a.txt", "abc");
    System::File file;
    // The folder part has slashes and the rest backslashes, so a mixed path has to work as well.
    file.open(wide(folder) + L"\\sub\\a.txt", System::File::READ);
    // The zero fill ends the three bytes read, which lets the buffer be used as a C string below.
    char buffer[8] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer), "abc");
}

TEST_F(FileTest, WriteModesCreateTruncateOrKeep)
{
    struct Case {
        int mode;
        const char* expected;
    };
    // WRITE_KEEP writes over the start without shortening the file: "old content" with "xy" on top
    // becomes "xyd content". The other modes leave only the new bytes.
    const Case cases[] = {
        {System::File::WRITE, "xy"},
        {System::File::WRITE_SHARED, "xy"},
        {System::File::WRITE_KEEP, "xyd content"},
        {System::File::WRITE_ATOMIC, "xy"},
    };
    for (const auto& c : cases) {
        const fs::path path = folder / "mode.txt";
        writeText(path, "old content");
        {
            System::File file;
            file.open(wide(path), c.mode);
            file.write("xy", 2);
            // For WRITE_ATOMIC this normal close is what puts the new content in place; the same
            // mode without it is tested further down.
            file.close();
        }
        EXPECT_EQ(readText(path), c.expected) << "mode " << c.mode;
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"mode.txt"}) << "mode " << c.mode;
        // Second half of the case: with no file there, opening and closing without a write must
        // still create an empty one in each mode.
        fs::remove(path);
        System::File file;
        file.open(wide(path), c.mode);
        file.close();
        EXPECT_TRUE(fs::exists(path)) << "mode " << c.mode;
        EXPECT_EQ(fs::file_size(path), 0u) << "mode " << c.mode;
    }
}

TEST_F(FileTest, ScratchFileIsGoneOnceOpened)
{
    const fs::path path = folder / "scratch.tmp";
    System::File file;
    file.open(wide(path), System::File::SCRATCH);
    // The name is already gone while the file is open. POSIX keeps the contents reachable through
    // the open descriptor, so the write, seek and read below still work.
    EXPECT_FALSE(fs::exists(path));
    file.write("hello", 5);
    file.seek(0, System::File::Origin::Begin);
    char buffer[5] = {};
    file.readBlock(buffer, 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(file.getSize(), 5u);
}

TEST_F(FileTest, ShortReadsAndSeeks)
{
    const fs::path path = folder / "data.bin";
    writeText(path, std::string(200, 'x'));
    System::File file;
    file.open(wide(path), System::File::READ);
    // 40 bytes before the end of 200 is position 160, so only 40 of the 100 requested bytes are
    // there.
    file.seek(-40, System::File::Origin::End);
    char buffer[100];
    try {
        file.readBlock(buffer, 100);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        // readBlock() demands the full count and reports a shortfall as Win32 error 30, whereas
        // read() below returns the smaller count.
        EXPECT_EQ(std::string(error.what()),
                  Platform::Os::systemMessage(Platform::Os::hresultFromWin32(30))
                      + "\n\n[Place]\nSystem::File::readBlock()");
    }
    // Sets the position anew, so the test does not depend on where the failed readBlock() left it.
    file.seek(160, System::File::Origin::Begin);
    EXPECT_EQ(file.read(buffer, 100), 40u);
    EXPECT_EQ(file.read(buffer, 100), 0u);
    // The reads above ended at 200, so this goes to 190 and leaves ten bytes.
    file.seek(-10, System::File::Origin::Current);
    EXPECT_EQ(file.read(buffer, 100), 10u);
    EXPECT_THROW(file.seek(-1000, System::File::Origin::Begin), std::runtime_error);
}

TEST_F(FileTest, WritingToAReadOnlyFileRaisesTheWriteCall)
{
    const fs::path path = folder / "data.bin";
    writeText(path, "abc");
    System::File file;
    file.open(wide(path), System::File::READ);
    try {
        file.write("x", 1);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        char hresult[16];
        // The expected code is computed from EBADF, which write(2) gives for a descriptor opened
        // only for reading. Just the start of the text is compared, so the system's message is
        // left open.
        std::snprintf(hresult, sizeof hresult, "0x%08X", static_cast<unsigned>(Platform::Os::hresultFromErrno(EBADF)));
        EXPECT_EQ(std::string(error.what()).rfind(std::string("os::File::write() failed.\n\n[Note]\nHRESULT: ") + hresult, 0),
                  0u)
            << error.what();
    }
}

// A real failure halfway: the file-size limit makes write(2) fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the limit also raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, write(2) returns an error instead.
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, while the signal is still ignored. Both apply to the whole
        // process, so objects of this class should live only around the writes they are meant to
        // stop.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

TEST_F(FileTest, AtomicWriteFailingHalfwayKeepsTheOldFileAndLeavesNoOtherFile)
{
    const fs::path path = folder / "settings.ini";
    const std::string old = "[Old]\nkey=1\n";
    writeText(path, old);
    const std::string data(64 * 1024, 'n');
    {
        System::File file;
        file.open(wide(path), System::File::WRITE_ATOMIC);
        FileSizeLimit limit(4096);
        // 1024 bytes stay below the limit of 4096; the 65536 that follow go past it.
        file.write(data.data(), 1024);
        EXPECT_THROW(file.write(data.data(), static_cast<std::uint32_t>(data.size())), std::runtime_error);
        // Checked before close(): the failed write itself has already removed the temporary file.
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"settings.ini"});
        // Closing after a failed write must neither raise nor put the partial data in place.
        EXPECT_NO_THROW(file.close());
    }
    EXPECT_EQ(readText(path), old);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"settings.ini"});
}

TEST_F(FileTest, InPlaceWriteFailingHalfwayKeepsWhatWasWritten)
{
    const fs::path path = folder / "output.avi";
    writeText(path, "old");
    const std::string data(8192, 'n');
    System::File file;
    file.open(wide(path), System::File::WRITE);
    {
        FileSizeLimit limit(4096);
        // The kernel accepts the first 4096 bytes and refuses the rest, so the call raises
        // although half the data is in the file.
        EXPECT_THROW(file.write(data.data(), static_cast<std::uint32_t>(data.size())), std::runtime_error);
    }
    file.close();
    // Writing in place has no way back: the old content went when the file was opened, and the
    // partial output stays.
    EXPECT_EQ(readText(path), std::string(4096, 'n'));
}

TEST_F(FileTest, AtomicFileDestroyedOrUnwoundUnfinishedOnlyRemovesItsTemporaryFile)
{
    const fs::path path = folder / "project.vnp2";
    writeText(path, "old");
    {
        System::File file;
        file.open(wide(path), System::File::WRITE_ATOMIC);
        file.write("new", 3);
        // The target and the temporary file beside it.
        EXPECT_EQ(namesIn(folder).size(), 2u);
    }
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"project.vnp2"});

    // Calls close() from a destructor while an exception is passing through. close() has to
    // discard the data here, unlike a normal close, and must not throw, since an exception leaving
    // this destructor would end the program.
    struct Closer {
        System::File& file;
        ~Closer() { file.close(); }
    };
    // Declared outside the try block, so it outlives the Closer that refers to it.
    System::File file;
    try {
        file.open(wide(path), System::File::WRITE_ATOMIC);
        Closer closer{file};
        file.write("new", 3);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"project.vnp2"});
}

TEST_F(FileTest, AtomicFinishKeepsPermissionsAndFollowsLinks)
{
    const fs::path real = folder / "real.ini";
    const fs::path link = folder / "link.ini";
    writeText(real, "old");
    ::chmod(real.c_str(), 0640);
    // The link is relative and resolves inside its own folder. Renaming onto the link would
    // replace the link itself, so the new content has to go to the file it points to.
    fs::create_symlink("real.ini", link);
    System::File file;
    file.open(wide(link), System::File::WRITE_ATOMIC);
    file.write("new text", 8);
    file.finish();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(real), "new text");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // The mask drops the file type bits. 0640 differs from what the usual umask gives, so it shows
    // that the old file's permissions were carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"link.ini", "real.ini"}));

    // With this umask a new file gets 0666 less 0022, which is 0644. The old mask is put back
    // before the ASSERT, which could leave the test early.
    const mode_t mask = ::umask(0022);
    const fs::path fresh = folder / "fresh.ini";
    // The same object opens another file, so finish() has to leave it ready for use again.
    file.open(wide(fresh), System::File::WRITE_ATOMIC);
    file.finish();
    ::umask(mask);
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(FileTest, AtomicModeLeavesAReadOnlyFileAlone)
{
    const fs::path path = folder / "locked.ini";
    writeText(path, "old");
    ::chmod(path.c_str(), 0444);
    System::File file;
    // rename(2) needs write permission on the folder, not on the file it replaces, so a read-only
    // target has to be refused when opening.
    EXPECT_THROW(file.open(wide(path), System::File::WRITE_ATOMIC), std::runtime_error);
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"locked.ini"});
}

TEST_F(FileTest, AnUnknownModeFailsToOpen)
{
    const fs::path path = folder / "a.txt";
    writeText(path, "old");
    System::File file;
    // The content is checked afterwards: an unknown mode must be refused before the file is
    // truncated.
    EXPECT_THROW(file.open(wide(path), 6), std::runtime_error);
    EXPECT_THROW(file.open(wide(path), -1), std::runtime_error);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readText(path), "old");
}

TEST_F(FileTest, AtomicFinishThatCannotRenameRaisesAndKeepsTheOldFile)
{
    // The target turns into a folder meanwhile: rename(2) refuses to replace it.
    const fs::path path = folder / "target";
    System::File file;
    file.open(wide(path), System::File::WRITE_ATOMIC);
    file.write("x", 1);
    fs::create_directories(path / "inside");
    try {
        file.finish();
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("os::File::rename() failed.", 0), 0u) << error.what();
    }
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    // The temporary file is removed even though the rename failed.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"target"});
}

TEST_F(FileTest, ReadTextFile)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring expected;
    };
    // The bytes up to the first NUL are read as UTF-8 if they are valid, otherwise as code page
    // 932. The byte 0x5C after 0x95 belongs to one character and is no backslash, while the lone
    // one after it is. 0xC0 0xAF is not valid UTF-8, so it becomes two half-width kana. Strings
    // with an inner NUL need their length given.
    const Case cases[] = {
        {"utf8", "\xE3\x81\x82", L"\x3042"},
        {"bom kept", "\xEF\xBB\xBFhi", L"\xFEFFhi"},
        {"four bytes", "a\xF0\x9F\x98\x80", L"a\x1F600"},
        {"nul ends the text", std::string("ab\0cd", 5), L"ab"},
        {"empty", "", L""},
        {"cp932 kana", "\x82\xA0", L"\x3042"},
        {"cp932 backslash kept", "\x95\x5C\\a\xB1", L"\x8868\\a\xFF71"},
        {"overlong utf8 read as cp932", "\xC0\xAF", L"\xFF80\xFF6F"},
        {"cp932 up to the nul", std::string("\x82\xA0\0\x82\xA2", 5), L"\x3042"},
    };
    for (const auto& c : cases) {
        const fs::path path = folder / c.name;
        writeText(path, c.bytes);
        // The old value shows that success overwrites the text, even with an empty file, and that
        // failure below leaves it alone.
        std::wstring text = L"previous";
        EXPECT_TRUE(System::File::readTextFile(wide(path), text)) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
    std::wstring text = L"previous";
    EXPECT_FALSE(System::File::readTextFile(wide(folder / "missing.txt"), text));
    EXPECT_EQ(text, L"previous");

    // Sparse, so it takes no disk: 4 GiB + 2 bytes whose size wraps to 2 in 32 bits.
    const fs::path huge = folder / "huge.txt";
    writeText(huge, "ab");
    fs::resize_file(huge, (std::uint64_t{1} << 32) + 2);
    EXPECT_FALSE(System::File::readTextFile(wide(huge), text));
    EXPECT_EQ(text, L"previous");
}

TEST_F(FileTest, FindFilesListsOnlyTheExactExtensionWithoutCase)
{
    for (const char* name : {"b.anm2", "A.ANM", "c.anm", "d.obj", "e.an", "noext"}) {
        writeText(folder / name, "12345");
    }
    // A folder whose name matches the pattern must not be listed.
    fs::create_directories(folder / "x.anm");
    EXPECT_EQ(paths(System::File::findFiles(wide(folder) + L"/*.anm")), (std::vector<std::wstring>{L"A.ANM", L"c.anm"}));
    // The second argument is put in front of each name with a slash, though the pattern used a
    // backslash.
    const auto withFolder = System::File::findFiles(wide(folder) + L"\\*.anm", wide(folder));
    EXPECT_EQ(paths(withFolder), (std::vector<std::wstring>{wide(folder) + L"/A.ANM", wide(folder) + L"/c.anm"}));
    EXPECT_EQ(withFolder[0].size, 5u);
    // lastWrite counts steps of 100 nanoseconds from 1601, as a Windows FILETIME does.
    EXPECT_GT(withFolder[0].lastWrite, 116444736000000000u);  // after 1970
    // The wildcards for all files find nothing, not even "noext", and a missing folder gives an
    // empty list, not an error.
    EXPECT_TRUE(System::File::findFiles(wide(folder) + L"/*.*").empty());
    EXPECT_TRUE(System::File::findFiles(wide(folder) + L"/*").empty());
    EXPECT_TRUE(System::File::findFiles(wide(folder) + L"/nothing/*.anm").empty());
}

TEST_F(FileTest, FindFoldersLeavesOutDotNamesAndFiles)
{
    for (const char* name : {"b", "A", ".hidden", "c.d"}) {
        fs::create_directories(folder / name);
    }
    writeText(folder / "file", "");
    // Only a leading dot hides a folder, so "c.d" is listed.
    EXPECT_EQ(paths(System::File::findFolders(wide(folder) + L"/*")), (std::vector<std::wstring>{L"A", L"b", L"c.d"}));
    EXPECT_TRUE(System::File::findFolders(wide(folder) + L"/missing/*").empty());
}

TEST_F(FileTest, SortByNameUsesUtf16CodeUnitOrder)
{
    // U+1F600 is the pair D83D DE00 in UTF-16, and D83D is below FF01, so it sorts before U+FF01.
    // Comparing the 32-bit wchar_t values directly would reverse the two.
    const std::vector<System::File::Entry> entries = {
        {L"a", 0, 0}, {L"abcd", 0, 0}, {L"B", 0, 0}, {L"abc", 0, 0}, {L"\xFF01", 0, 0}, {L"\x1F600", 0, 0},
    };
    std::vector<std::wstring> sorted;
    // The result holds pointers, not copies, so the entries have to outlive it.
    for (const auto* entry : System::File::sortByName(entries)) {
        sorted.push_back(entry->path);
    }
    EXPECT_EQ(sorted, (std::vector<std::wstring>{L"B", L"a", L"abc", L"abcd", L"\x1F600", L"\xFF01"}));
}

TEST_F(FileTest, CreateDirectoryMakesParentsAndAcceptsExisting)
{
    const fs::path deep = folder / "a" / "b" / "c";
    System::File::createDirectory(wide(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_NO_THROW(System::File::createDirectory(wide(deep)));
    writeText(folder / "plain", "");
    try {
        // A plain file stands where a parent folder is needed. That is reported as Win32 code 3,
        // hence 0x80070003.
        System::File::createDirectory(wide(folder / "plain" / "sub"));
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("SHCreateDirectory() failed.\n\n[Note]\nHRESULT: 0x80070003", 0), 0u)
            << error.what();
    }
}

}  // namespace

}  // namespace file_test
