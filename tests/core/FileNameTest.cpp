/*
 * Tests path variables such as %AppData% and the string helpers that split names, scan file dialog
 * filters and measure path length. The variables depend on the install folder, on XDG_DATA_HOME
 * and on HOME, so a fixture points these into a temporary tree and puts the environment back
 * afterwards. The variable list is shared by the whole process: a test first prepares folders and
 * environment, then calls resetVariableList(), and only then expands paths. Expanding also has
 * effects on disk, since it creates the data folders and removes stale temporary files. The helper
 * tests at the end work on plain strings and need no fixture.
 */
#include "core/FileName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "LogCapture.h"
#include "platform/os/PosixFile.h"
#include "platform/os/Process.h"

namespace fs = std::filesystem;

namespace {

// Each name is both a variable, as in %Log%, and a folder below the data folder. There are eleven,
// a number that WithoutDataFolderTheUsersDataFolderIsUsedAndFilled repeats as a literal, so the
// two must change together.
const wchar_t* const kSubFolders[] = {
    L"Plugin", L"Script", L"Default", L"Alias", L"Preset", L"Figure",
    L"Transition", L"Language", L"Backup", L"Log", L"Package",
};

// A filter literal with its inner NULs; c_str() adds the closing one.
template <std::size_t N>
std::wstring filter(const wchar_t (&text)[N])
{
    // N counts the closing NUL of the literal, so N - 1 keeps the inner ones: L"Any\0file\0" has N
    // = 10 and gives 9 characters. Building the string from the pointer alone would stop after
    // "Any".
    return std::wstring(text, N - 1);
}

std::wstring wide(const fs::path& path)
{
    return Platform::Os::fromFileSystemPath(path);
}

class PathVariableTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test of this fixture uses the same root and begins by deleting it, so two of them
        // must not run at once with the same base folder.
        const char* base = std::getenv("QV_TEST_TMP");
        root = fs::path(base ? base : "/tmp") / "variables";
        fs::remove_all(root);
        install = root / "install";
        fs::create_directories(install);
        const char* data = std::getenv("XDG_DATA_HOME");
        // An unset variable is saved as an empty string, which restore() turns back into unset.
        savedDataHome = data ? data : "";
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        // Keeps the tests away from the user's real data folder. The xdg folder is not created
        // here, so its existence later shows whether expansion made it.
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    }

    void TearDown() override
    {
        restore("XDG_DATA_HOME", savedDataHome);
        restore("HOME", savedHome);
        // Comes after the environment is restored, so that a list built later does not point into
        // the tree deleted on the next line.
        System::FileName::resetVariableList();
        fs::remove_all(root);
    }

    static void restore(const char* name, const std::string& value)
    {
        if (value.empty()) {
            unsetenv(name);
        } else {
            setenv(name, value.c_str(), 1);
        }
    }

    fs::path root;
    fs::path install;
    std::string savedDataHome;
    std::string savedHome;
};

TEST_F(PathVariableTest, DataFolderBesideTheProgramIsTheDataFolder)
{
    // A data folder next to the program takes precedence over XDG_DATA_HOME, although that is set.
    fs::create_directories(install / "data");
    System::FileName::resetVariableList(wide(install));
    // Only the variable is replaced; the separator behind it stays as written, backslash or slash.
    EXPECT_EQ(System::FileName::expandedPath(L"%AppData%\\style.conf"), wide(install / "data") + L"\\style.conf");
    EXPECT_EQ(System::FileName::expandedPath(L"%AppInstall%/system.conf"), wide(install) + L"/system.conf");
    for (const wchar_t* name : kSubFolders) {
        EXPECT_EQ(System::FileName::expandedPath(std::wstring(L"%") + name + L"%"), wide(install / "data") + L"/" + name);
        EXPECT_TRUE(fs::is_directory(install / "data" / Platform::Os::toFileSystemPath(name)));
    }
    // With the local data folder in use, nothing may be created in the user's data home.
    EXPECT_FALSE(fs::exists(root / "xdg"));
}

TEST_F(PathVariableTest, WithoutDataFolderTheUsersDataFolderIsUsedAndFilled)
{
    // Neither xdg nor quelmo2 exists at this point; the expansion below has to create both and the
    // folders inside.
    System::FileName::resetVariableList(wide(install));
    const fs::path data = root / "xdg" / "quelmo2";
    EXPECT_EQ(System::FileName::expandedPath(L"%AppData%"), wide(data));
    // The count rules out extra entries, and the loop over kSubFolders rules out missing ones.
    std::size_t count = 0;
    for (const auto& item : fs::directory_iterator(data)) {
        EXPECT_TRUE(item.is_directory());
        ++count;
    }
    EXPECT_EQ(count, 11u);
    for (const wchar_t* name : kSubFolders) {
        EXPECT_TRUE(fs::is_directory(data / Platform::Os::toFileSystemPath(name)));
    }
}

TEST_F(PathVariableTest, WithoutXdgDataHomeTheHomeDataFolderIsUsed)
{
    // Without XDG_DATA_HOME the base is .local/share below HOME. TearDown() puts both variables
    // back.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (root / "home").c_str(), 1);
    System::FileName::resetVariableList(wide(install));
    EXPECT_EQ(System::FileName::expandedPath(L"%Log%"), wide(root / "home" / ".local" / "share" / "quelmo2" / "Log"));
    // Only %Log% was expanded, yet Package exists: one expansion creates the whole set of folders.
    EXPECT_TRUE(fs::is_directory(root / "home" / ".local" / "share" / "quelmo2" / "Package"));
}

TEST_F(PathVariableTest, ProgramFolderIsTheFolderOfTheRunningExecutable)
{
    System::FileName::resetVariableList();
    EXPECT_EQ(System::FileName::expandedPath(L"%AppInstall%"), wide(Platform::Os::executablePath().parent_path()));
}

TEST_F(PathVariableTest, OnlyALeadingKnownTokenIsExpandedEverywhere)
{
    System::FileName::resetVariableList(wide(install));
    const std::wstring data = wide(root / "xdg" / "quelmo2");
    const std::wstring log = data + L"/Log";
    const std::wstring app = wide(install);
    struct Case {
        std::wstring path;
        std::wstring expected;
    };
    // A path changes only if it begins with a known variable, spelled in the exact case. Later
    // copies of that variable are then replaced too, so %Log%\%Log%.txt receives the folder twice.
    // In "%%AppData%" the path begins with an empty name, so nothing is replaced.
    const Case cases[] = {
        {L"%AppData%\\style.conf", data + L"\\style.conf"},
        {L"%appdata%\\style.conf", L"%appdata%\\style.conf"},
        {L"x%AppData%\\style.conf", L"x%AppData%\\style.conf"},
        {L"%%AppData%\\style.conf", L"%%AppData%\\style.conf"},
        {L"%Log%\\%Log%.txt", log + L"\\" + log + L".txt"},
        {L"%AppInstall%%AppInstall%", app + app},
        {L"%Unknown%\\a", L"%Unknown%\\a"},
        {L"", L""},
        {L"plain/path", L"plain/path"},
    };
    for (const auto& c : cases) {
        std::wstring path = c.path;
        System::FileName::expand(path);
        EXPECT_EQ(path, c.expected);
    }
}

TEST_F(PathVariableTest, TimestampedNameHasTheStampAndIsExpanded)
{
    System::FileName::resetVariableList(wide(install));
    const std::wstring name = System::FileName::makeTimestampedName(L"%Backup%\\", L"AutoBackup", L"vnp2");
    const std::wstring folder = wide(root / "xdg" / "quelmo2" / "Backup");
    // rfind() with position 0 tests for a prefix. It has to be an ASSERT, because the substr()
    // below throws if the name is shorter than the folder.
    ASSERT_EQ(name.rfind(folder + L"\\AutoBackup_", 0), 0u);
    const std::wregex stamp(L"AutoBackup_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}-\\d{3}\\.vnp2");
    // The 1 skips the backslash that came with the folder argument.
    EXPECT_TRUE(std::regex_match(name.substr(folder.size() + 1), stamp));
}

TEST_F(PathVariableTest, TimestampedNameIsCutAt259Characters)
{
    System::FileName::resetVariableList(wide(install));
    const std::wstring name = System::FileName::makeTimestampedName(L"x/", std::wstring(300, L'n'), L"log");
    // The limit covers the base name together with its stamp, not the folder or the extension. 300
    // letters already exceed it, so nothing of the stamp is left.
    EXPECT_EQ(name, L"x/" + std::wstring(259, L'n') + L".log");
}

TEST_F(PathVariableTest, DataFolderThatCannotBeCreatedIsWarnedAboutOnceAndReadsAsEmpty)
{
    // A file where the folder should go stops its creation even for root.
    std::ofstream(root / "xdg") << "a file where the data folder should go";
    System::FileName::resetVariableList(wide(install));
    // The capture starts after the reset, so the warning it has to find is one written during an
    // expansion.
    LogCapture log;
    const std::wstring data = wide(root / "xdg" / "quelmo2");
    // The variables still expand to the usual paths when the folder cannot be made. Thirteen
    // expansions follow from here, and together they may cause only one warning.
    EXPECT_EQ(System::FileName::expandedPath(L"%AppData%/style.conf"), data + L"/style.conf");
    EXPECT_EQ(System::FileName::expandedPath(L"%AppInstall%"), wide(install));
    for (const wchar_t* name : kSubFolders) {
        EXPECT_EQ(System::FileName::expandedPath(std::wstring(L"%") + name + L"%"), data + L"/" + name);
    }
    EXPECT_EQ(System::FileName::unwritableDataFolder(), data);
    const auto lines = log.snapshot();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.type == &System::Log::WARN; }), 1)
        << testing::PrintToString(log.texts());
    EXPECT_TRUE(log.contains(Platform::Os::toFileSystemPath(data).string()));
    EXPECT_TRUE(fs::is_regular_file(root / "xdg"));
}

TEST_F(PathVariableTest, WritableDataFolderLeavesNoWarning)
{
    System::FileName::resetVariableList(wide(install));
    LogCapture log;
    // The expansion comes first, so that the data folder has been tried before its state is asked
    // for.
    System::FileName::expandedPath(L"%AppData%");
    EXPECT_TRUE(System::FileName::unwritableDataFolder().empty());
    for (const auto& line : log.snapshot()) {
        EXPECT_NE(line.type, &System::Log::WARN) << line.message;
    }
}

TEST_F(PathVariableTest, StaleTemporaryFilesOfInterruptedSavesAreRemovedAtStart)
{
    const fs::path data = root / "xdg" / "quelmo2";
    fs::create_directories(data / "Default");
    // The test uses only fresh files and files two hours old; where the age limit lies between
    // these is not fixed here.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    struct Case {
        fs::path file;
        bool old;
        bool removed;
    };
    // A file goes only if it is old and its name ends in a dot, eight hexadecimal digits of either
    // case and .tmp. The g in 0123abcg breaks that, and so does the further .txt. Both the data
    // folder and one of its subfolders are covered.
    const Case cases[] = {
        {data / "quelmo2.ini.0123abcd.tmp", true, true},
        {data / "Default" / "x.effect.DEADBEEF.tmp", true, true},
        {data / "quelmo2.ini.89abcdef.tmp", false, false},  // a save still running elsewhere
        {data / "quelmo2.ini.0123abcg.tmp", true, false},   // not the writer's name
        {data / "notes.tmp", true, false},
        {data / "quelmo2.ini.0123abcd.tmp.txt", true, false},
    };
    for (const auto& c : cases) {
        // The unnamed stream is closed at the end of this statement. The time has to be set after
        // that, since writing would make the file new again.
        std::ofstream(c.file) << "partial";
        if (c.old) {
            fs::last_write_time(c.file, old);
        }
    }
    System::FileName::resetVariableList(wide(install));
    System::FileName::expandedPath(L"%AppData%");
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
    }
}

TEST_F(PathVariableTest, LongValuesAfterAPercentSignAreHandledWithoutRecursion)
{
    System::FileName::resetVariableList(wide(install));
    const std::wstring data = wide(root / "xdg" / "quelmo2");
    // Long enough that a matcher which calls itself once per character could run out of stack.
    const std::wstring tail(60000, L'a');
    struct Case {
        std::wstring path;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"%" + tail, L"%" + tail},                        // no closing sign
        {L"%" + tail + L"%", L"%" + tail + L"%"},          // unknown variable
        {L"%AppData%/" + tail, data + L"/" + tail},        // known variable, long rest
        {L"%%" + tail, L"%%" + tail},
    };
    for (const auto& c : cases) {
        std::wstring path = c.path;
        System::FileName::expand(path);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(FileNameTest, PathLimitCountsUtf8Bytes)
{
    // PATH_MAX includes the closing NUL, so the longest path that fits has PATH_MAX - 1 bytes.
    EXPECT_TRUE(System::FileName::fitsPathLimit(std::wstring(PATH_MAX - 1, L'a')));
    EXPECT_FALSE(System::FileName::fitsPathLimit(std::wstring(PATH_MAX, L'a')));
    // Three bytes each in UTF-8.
    EXPECT_FALSE(System::FileName::fitsPathLimit(std::wstring(PATH_MAX / 3 + 1, L'日')));
    // With a PATH_MAX of 4096 the quotient is 1365: 1364 characters take 4092 bytes and fit, while
    // the 1366 above take 4098 and do not.
    EXPECT_TRUE(System::FileName::fitsPathLimit(std::wstring(PATH_MAX / 3 - 1, L'日')));
    EXPECT_FALSE(System::FileName::fitsPathLimit(L"%" + std::wstring(60000, L'a')));
}

TEST(FileNameTest, NameParts)
{
    struct Case {
        std::wstring path;
        std::wstring folder;
        std::wstring base;
        std::wstring extension;
    };
    // Slash and backslash both separate, and the last one of either kind ends the folder. The
    // extension starts at the last dot after it and is returned in lower case, so the dot in "a.b"
    // does not count and ".hidden" has an empty base name.
    const Case cases[] = {
        {L"C:\\a.b\\file.tar.gz", L"C:\\a.b", L"file.tar", L"gz"},
        {L"C:\\dir\\.hidden", L"C:\\dir", L"", L"hidden"},
        {L"C:\\a.b\\file", L"C:\\a.b", L"file", L""},
        {L"X.PNG", L"", L"X", L"png"},
        {L"file.txt", L"", L"file", L"txt"},
        {L"/home/u/a.b/c", L"/home/u/a.b", L"c", L""},
        {L"/home/u\\mixed/Name.Anm2", L"/home/u\\mixed", L"Name", L"anm2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(System::FileName::getFolder(c.path), c.folder);
        EXPECT_EQ(System::FileName::getBaseName(c.path), c.base);
        EXPECT_EQ(System::FileName::getExtension(c.path), c.extension);
    }
}

TEST(FileNameTest, FilterScanning)
{
    // A filter is a list of pairs, description then patterns, each ended by a NUL; an empty string
    // ends the list.
    const std::wstring project = filter(L"ProjectFile (*.vnp2)\0*.vnp2\0AllFile (*.*)\0*.*\0");
    EXPECT_EQ(System::FileName::getFilterExtensions(project.c_str()), std::vector<std::wstring>{L"vnp2"});
    // Indexes start at 1 and 0 means no match. The *.* entry matches nothing here, as the a.txt
    // line shows.
    EXPECT_EQ(System::FileName::findFilterIndex(project.c_str(), L"a.VNP2"), 1);
    EXPECT_EQ(System::FileName::findFilterIndex(project.c_str(), L"a.txt"), 0);
    struct IndexCase {
        int index;
        std::wstring expected;
    };
    // Index 0 is treated like the first entry, *.* gives "*", and an index past the end gives an
    // empty string.
    for (const auto& c : {IndexCase{1, L"vnp2"}, IndexCase{0, L"vnp2"}, IndexCase{2, L"*"}, IndexCase{3, L""}}) {
        EXPECT_EQ(System::FileName::getFilterExtension(project.c_str(), c.index), c.expected) << c.index;
    }

    // Descriptions are never tokens; several tokens; a token without "*." names nothing.
    const std::wstring images = filter(L"Image (*.png;*.jpg)\0*.PNG;*.jpg;x.bmp;*.\0Text\0*.txt\0\0Hidden\0*.hid\0");
    // Extensions come in list order and in lower case. x.bmp has no leading "*.", and "*." has
    // nothing after it, so both are skipped. The double NUL ends the list before Hidden, which is
    // why b.hid finds no entry below.
    EXPECT_EQ(System::FileName::getFilterExtensions(images.c_str()), (std::vector<std::wstring>{L"png", L"jpg", L"txt"}));
    EXPECT_EQ(System::FileName::findFilterIndex(images.c_str(), L"b.jpg"), 1);
    EXPECT_EQ(System::FileName::findFilterIndex(images.c_str(), L"b.TXT"), 2);
    EXPECT_EQ(System::FileName::findFilterIndex(images.c_str(), L"b.bmp"), 0);
    EXPECT_EQ(System::FileName::findFilterIndex(images.c_str(), L"b.hid"), 0);
    // When an entry has several patterns, the first one supplies the extension.
    EXPECT_EQ(System::FileName::getFilterExtension(images.c_str(), 1), L"png");
    EXPECT_EQ(System::FileName::getFilterExtension(images.c_str(), 3), L"");

    const std::wstring noToken = filter(L"Any\0file\0");
    EXPECT_EQ(System::FileName::getFilterExtension(noToken.c_str(), 1), L"");
    EXPECT_TRUE(System::FileName::getFilterExtensions(L"").empty());
}

}  // namespace
