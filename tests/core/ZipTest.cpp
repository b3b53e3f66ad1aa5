/*
 * Checks how System::Zip lists, reads, limits and extracts archives, using real files on disk.
 * SetUp makes an install folder, archive() has a Python script write a zip beside it, and a test
 * opens that path and compares the result with what went in. Refusals by openFile and getFileText
 * are checked through their message text, those by copyFile through the captured log, since it
 * carries on with the next entry. The tests need /usr/bin/python3 and QV_SOURCE_DIR in the
 * environment.
 */
#include "core/Zip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileText.h"
#include "InstallFolder.h"
#include "MessageOf.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/Text.h"

namespace {

namespace fs = std::filesystem;

// Archives made by Python's zipfile (tests/core/make_zip.py) in the test's folder,
// with the data folder of an install beside them.
class ZipTest : public testing::Test {
protected:
    void SetUp() override { install = TestSupport::makeInstallFolder({}); }
    void TearDown() override { System::FileName::resetVariableList(); }

    // An entry is "name=data" for a file, a name ending in "/" for a folder, or "cp932:" and hex
    // bytes for a raw name. Returns the archive's path.
    std::wstring archive(const std::string& name, const std::vector<std::string>& entries)
    {
        const fs::path path = install.parent_path() / name;
        std::string command = std::string("/usr/bin/python3 ") + std::getenv("QV_SOURCE_DIR") + "/tests/core/make_zip.py '"
                              + path.string() + "'";
        // Single quotes keep the shell from acting on characters such as ">" and "\" in an entry,
        // so an entry must not hold a single quote itself.
        for (const std::string& entry : entries) {
            command += " '" + entry + "'";
        }
        // EXPECT, because ASSERT needs a function returning void; after a failed build the test
        // goes on with the path.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return System::utf8ToWide(path.string());
    }

    fs::path install;
};

TEST_F(ZipTest, ListsSubFoldersFirstAndNamesInEitherEncoding)
{
    struct Case {
        std::vector<std::string> entries;
        std::vector<std::wstring> list;
    };
    const Case cases[] = {
        {{"a.txt=1", "d/b.txt=2", "d/e/c.txt=3"}, {L"d\\e\\c.txt", L"d\\b.txt", L"a.txt"}},
        {{}, {}},
        {{"x/", "x/y/"}, {}},
        // CP932 without the UTF-8 flag, its second byte a backslash; UTF-8 names; backslash separators.
        {{"cp932:955c2e747874=t", "日本/語.txt=u", "w\\v.txt=v"}, {L"日本\\語.txt", L"w\\v.txt", L"表.txt"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        System::Zip zip;
        zip.openFile(archive("list" + std::to_string(n++) + ".zip", c.entries));
        EXPECT_EQ(zip.getFileList(), c.list);
    }
}

// A name of 30,000 folder levels (60 KB, within what a zip entry holds) lists in
// memory of its own size, not of every level's path at once (some 3.6 GB).
TEST_F(ZipTest, ADeepEntryNameListsInLittleMemory)
{
    // The paths of all levels would be 2 + 4 + … + 60,000 characters, about 900 million, at 4
    // bytes each.
    std::string deep;
    for (int i = 0; i < 30000; ++i) {
        deep += "a/";
    }
    const std::wstring path = archive("deep.zip", {deep + "f=x"});
    // The archive is built before this, so Python does not run under the 256 MB limit, which binds
    // only the child. The one name expected has 30,000 × 2 + 1 = 60,001 characters.
    const int status = TestSupport::runChildWithAddressSpace(std::uint64_t(256) << 20, [&] {
        System::Zip zip;
        zip.openFile(path);
        const std::vector<std::wstring> list = zip.getFileList();
        return list.size() == 1 && list[0].size() == 60001 && list[0].back() == L'f' ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// The entry bound counts folders as entries, and holds before anything is listed.
TEST_F(ZipTest, AnArchiveOverItsEntryBoundIsRefused)
{
    const std::wstring path = archive("bound.zip", {"d/", "d/e/", "d/a.txt=1"});
    // Three entries pass at a limit of 3, so the bound is inclusive; the list still holds only the
    // file.
    for (const std::uint64_t limit : {3u, 4u}) {
        System::Zip zip;
        zip.openFile(path, limit);
        EXPECT_EQ(zip.getFileList(), std::vector<std::wstring>{L"d\\a.txt"});
    }
    System::Zip zip;
    const std::string refused = TestSupport::messageOf([&] { zip.openFile(path, 2); });
    EXPECT_NE(refused.find("too many entries: 3, at most 2"), std::string::npos) << refused;
    EXPECT_NE(refused.find("System::Zip::openFile"), std::string::npos) << refused;
    // A refused archive leaves no partial list behind.
    EXPECT_TRUE(zip.getFileList().empty());
}

TEST_F(ZipTest, ReadsEntriesWholeAndRefusesMissingOnes)
{
    System::Zip zip;
    zip.openFile(archive("read.zip", {"empty.txt=", "d/text.txt=本文", "big.txt=" + std::string(1000, 'x')}));
    EXPECT_EQ(zip.getFileText(L"empty.txt"), "");
    EXPECT_EQ(zip.getFileText(L"d\\text.txt"), "本文");
    EXPECT_EQ(zip.getFileText(L"big.txt"), std::string(1000, 'x'));
    const std::string missing = TestSupport::messageOf([&] { zip.getFileText(L"none.txt"); });
    // rfind from position 0 finds only a match at the very start, so this tests the prefix.
    EXPECT_EQ(missing.rfind("rootFolder->ParseDisplayName() failed.", 0), 0u) << missing;
    EXPECT_NE(missing.find("System::Zip::getFileText"), std::string::npos);

    System::Zip broken;
    TestSupport::writeText(install.parent_path() / "broken.zip", "not an archive");
    const std::string refused =
        TestSupport::messageOf([&] { broken.openFile(System::utf8ToWide((install.parent_path() / "broken.zip").string())); });
    EXPECT_NE(refused.find("System::Zip::openFile"), std::string::npos) << refused;
}

// Entries land below the destination, folders made, files replaced; every crafted
// entry is refused and logged, and nothing outside the destination changes.
TEST_F(ZipTest, CopiesOnlyBelowTheDestination)
{
    const fs::path data = install / "data";
    fs::create_directories(data / "Plugin" / "x");
    TestSupport::writeText(data / "Plugin" / "x" / "y.vnx2", "old");
    fs::create_directories(install.parent_path() / "outside");
    // A link already below the destination that leads out of it: writing through it would put
    // z.vnx2 into the folder checked for emptiness below.
    fs::create_directory_symlink(install.parent_path() / "outside", data / "Plugin" / "away");
    System::Zip zip;
    zip.openFile(archive("copy.zip", {"Plugin/x/y.vnx2=new", "Plugin/link->/", "Plugin/away/z.vnx2=escaped",
                                      "Plugin/..\\w.txt=up", "%AppData%/v.txt=var"}));
    LogCapture log;
    // Only the first entry is acceptable. The last four are not in the archive at all, among them
    // a plain missing name.
    const std::vector<std::wstring> entries = {L"Plugin\\x\\y.vnx2", L"Plugin\\link", L"Plugin\\away\\z.vnx2",
                                               L"Plugin\\..\\w.txt", L"%AppData%\\v.txt", L"/etc/passwd",
                                               L"\\x\\y", L"C:\\x", L"Plugin\\none"};
    zip.copyFile(entries, System::FileName::expandedPath(L"%AppData%/"));
    EXPECT_EQ(TestSupport::readText(data / "Plugin" / "x" / "y.vnx2"), "new");
    // symlink_status looks at the link itself, where the path alone would be followed to its
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "Plugin" / "link")));
    EXPECT_TRUE(fs::is_empty(install.parent_path() / "outside"));
    // Plugin\.. leads back to the data folder, still inside the destination, yet the entry must be
    // refused.
    EXPECT_FALSE(fs::exists(data / "w.txt"));
    EXPECT_FALSE(fs::exists(install / "w.txt"));
    // The copy line is logged for refused entries too.
    for (const std::wstring& entry : entries) {
        EXPECT_TRUE(log.contains("INFO|System::Zip::copyFile|copy : " + System::wideToUtf8(entry) + " -> "));
    }
    std::size_t refusals = 0;
    for (const std::string& line : log.texts()) {
        refusals += line.rfind("WARN|System::Zip::copyFile|refused : ", 0) == 0;
    }
    // Nine entries, one copied, so eight refusals.
    EXPECT_EQ(refusals, entries.size() - 1);
}

}  // namespace
