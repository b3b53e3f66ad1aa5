/*
 * Exercises path conversion, folder listing, opening and renaming on real files. The tests that
 * need files work in their own subfolder of QV_TEST_TMP, or of /tmp without it, and clear
 * leftovers of an earlier run before they start. Failures are judged by the return value together
 * with the last error, where 2 is the code for a missing file and 31 the general one.
 */
#include "platform/os/PosixFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/ErrorCode.h"
#include "platform/os/RegularFile.h"

namespace fs = std::filesystem;

namespace {

TEST(PosixFileTest, PathsCrossTheBoundaryAsUtf8WithSlashes)
{
    struct Case {
        std::wstring wide;
        std::string native;
    };
    // wchar_t has 32 bits on this platform, so U+1F600 is a single element and becomes four bytes
    // of UTF-8.
    const Case cases[] = {
        {L"C:\\dir\\file.txt", "C:/dir/file.txt"},
        {L"/home/\x3042\\\x8868.txt", "/home/\xE3\x81\x82/\xE8\xA1\xA8.txt"},
        {L"a\x1F600", "a\xF0\x9F\x98\x80"},
        {L"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Os::toFileSystemPath(c.wide).native(), c.native);
        // Backslashes become slashes on the way out and nothing restores them, so the round trip
        // is expected to return slashes.
        std::wstring back = c.wide;
        std::replace(back.begin(), back.end(), L'\\', L'/');
        EXPECT_EQ(Platform::Os::fromFileSystemPath(c.native), back);
    }
    // File names need not be UTF-8.
    EXPECT_EQ(Platform::Os::fromFileSystemPath(fs::path("a\xFF" "b")), L"a\xFFFD" L"b");
    // Two bytes of an unfinished three-byte sequence give one replacement character, not one for
    // each byte.
    EXPECT_EQ(Platform::Os::fromFileSystemPath(fs::path("\xE3\x81")), L"\xFFFD");
}

TEST(PosixFileTest, ListingMatchesWithoutCaseInOneOrder)
{
    const char* base = std::getenv("QV_TEST_TMP");
    const fs::path folder = fs::path(base ? base : "/tmp") / "listing";
    fs::remove_all(folder);
    fs::create_directories(folder / "Sub.TXT");
    // "c.txt2" must stay out, because the pattern has to match the whole name. The last two names
    // start with a small and a capital É, to test case folding beyond ASCII.
    for (const char* name : {"b.txt", "B.txt", "a.TXT", "c.txt2", "[x].txt", "\xC3\xA9.txt", "\xC3\x89Z.txt"}) {
        std::ofstream(folder / name) << "abc";
    }
    std::vector<std::string> names;
    // B.txt and b.txt are equal once upper-cased, yet their order must be fixed for the comparison
    // below: the capital comes first.
    for (const auto& entry : Platform::Os::listFolder(folder, "*.txt")) {
        names.push_back(entry.name + (entry.folder ? "/" : ""));
    }
    // Upper-cased: "A.TXT" < "B.TXT" < "SUB.TXT" < "[X].TXT" < "\xC3\x89.TXT" < "\xC3\x89Z.TXT".
    EXPECT_EQ(names, (std::vector<std::string>{"a.TXT", "B.txt", "b.txt", "Sub.TXT/", "[x].txt", "\xC3\xA9.txt",
                                               "\xC3\x89Z.txt"}));
    // Brackets stand for themselves; as a character class the pattern would look for "x.txt" and
    // find nothing.
    EXPECT_EQ(Platform::Os::listFolder(folder, "[x].txt").size(), 1u);
    // The question mark takes one character, not one byte: a, B, b and the two-byte é match, while
    // "[x]" and "ÉZ" are too long.
    EXPECT_EQ(Platform::Os::listFolder(folder, "?.txt").size(), 4u);
    EXPECT_TRUE(Platform::Os::listFolder(folder / "missing", "*").empty());
    fs::remove_all(folder);
}

TEST(PosixFileTest, FailuresLeaveTheLastError)
{
    Platform::Os::PosixFile file;
    Platform::Os::setLastError(0);
    EXPECT_FALSE(file.open("/nonexistent-folder/x", Platform::Os::PosixFile::Mode::Read));
    EXPECT_EQ(Platform::Os::lastError(), 2u);
    // An atomic write must already fail on opening when the target's folder is missing.
    EXPECT_FALSE(file.open("/nonexistent-folder/x", Platform::Os::PosixFile::Mode::WriteAtomic));
    EXPECT_EQ(Platform::Os::lastError(), 2u);
    EXPECT_FALSE(file.isOpen());
    // The proc file system takes no new folders, not even from root, so this fails for any user.
    EXPECT_FALSE(Platform::Os::createDirectories("/proc/self/no-such-folder"));
    EXPECT_NE(Platform::Os::lastError(), 0u);
}

// Reading opens regular files only; anything else fails as a missing file. The FIFO
// is held open here, so that an open that waited for a writer would not wait.
TEST(PosixFileTest, ReadingOpensRegularFilesOnly)
{
    const char* base = std::getenv("QV_TEST_TMP");
    const fs::path folder = fs::path(base ? base : "/tmp") / "regular";
    fs::remove_all(folder);
    fs::create_directories(folder / "folder");
    std::ofstream(folder / "file") << "abc";
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    // On Linux, opening a FIFO for both reading and writing succeeds without another process at
    // the far end.
    const int held = ::open((folder / "fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);

    Platform::Os::PosixFile file;
    ASSERT_TRUE(file.open(folder / "file", Platform::Os::PosixFile::Mode::Read));
    // Reads of the regular file block as usual.
    const int fd = Platform::Os::openRegularFile(folder / "file");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
    for (const fs::path& other : {folder / "fifo", folder / "folder", fs::path("/dev/zero"), fs::path("/dev/null")}) {
        SCOPED_TRACE(other.string());
        Platform::Os::setLastError(0);
        EXPECT_FALSE(file.open(other, Platform::Os::PosixFile::Mode::Read));
        EXPECT_EQ(Platform::Os::lastError(), 2u);
        // The object still had the regular file open before the first round, so a failed open must
        // also let go of what was open before.
        EXPECT_FALSE(file.isOpen());
    }
    ::close(held);
}

TEST(PosixFileTest, RenameReplacesAFileButNoFolder)
{
    const char* base = std::getenv("QV_TEST_TMP");
    const fs::path folder = fs::path(base ? base : "/tmp") / "rename";
    fs::remove_all(folder);
    fs::create_directories(folder / "full" / "inside");
    // The temporary stream is destroyed at the end of the statement, so the text is written out
    // and the file closed before any rename.
    const auto write = [](const fs::path& path, const char* text) { std::ofstream(path, std::ios::binary) << text; };
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    write(folder / "a", "new");
    write(folder / "b", "old");
    ASSERT_TRUE(Platform::Os::renameReplacing(folder / "a", folder / "b"));
    EXPECT_FALSE(fs::exists(folder / "a"));
    EXPECT_EQ(read(folder / "b"), "new");

    // Paths are relative to the test's folder; code is the last error expected after the refusal.
    struct Failure {
        const char* from;
        const char* to;
        std::uint32_t code;
    };
    // A folder in the target's place, a missing source, a missing target folder.
    const Failure failures[] = {{"b", "full", 31}, {"none", "c", 2}, {"b", "missing/c", 2}};
    for (const auto& failure : failures) {
        Platform::Os::setLastError(0);
        EXPECT_FALSE(Platform::Os::renameReplacing(folder / failure.from, folder / failure.to)) << failure.to;
        EXPECT_EQ(Platform::Os::lastError(), failure.code) << failure.to;
    }
    // "b" was the source of two refused renames, so this shows that a failure leaves the source in
    // place with its content.
    EXPECT_EQ(read(folder / "b"), "new");
    EXPECT_TRUE(fs::is_directory(folder / "full" / "inside"));
    fs::remove_all(folder);
}

}  // namespace
