/*
 * Runs the trust list against real files in a temporary folder. A test sets the confirm hooks to
 * scripted answers, then puts a service through load, check and save, and compares three things:
 * the keys that were asked about, the files that were allowed, and the text left in module.ini. A
 * new service per start leaves that file as the only memory between starts. The reader of the list
 * and the cutting of found paths to keys have table tests of their own.
 */
#include "plugin/ModuleService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FileText.h"
#include "MessageOf.h"
#include "core/FileName.h"
#include "core/ScopedHooks.h"
#include "plugin/PluginHooks.h"
#include "plugin/TrustFile.h"

namespace {

using TestSupport::readText;
using TestSupport::writeText;

// A program folder with a "data" folder beside it, so that %AppData% is ours.
class ModuleServiceTest : public testing::Test {
protected:
    // The counter gives each test of this process its own modulesN folder, so what one test leaves
    // cannot reach the next. The variables are pointed at the folder before a test body runs,
    // because the service is never told where module.ini lies.
    void SetUp() override
    {
        static int counter = 0;
        const char* tmp = std::getenv("QV_TEST_TMP");
        install = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string())
                  / ("modules" + std::to_string(counter++)) / "install";
        std::filesystem::create_directories(install / "data");
        System::FileName::resetVariableList(install.wstring());
        trustFile = install / "data" / "module.ini";
    }
    void TearDown() override
    {
        // The variables are reset before the folder they refer to is deleted. The parent is
        // removed because install sits one level below modulesN.
        System::FileName::resetVariableList();
        std::filesystem::remove_all(install.parent_path());
    }

    // The ini text split into its "[key]\r\ntrust=n\r\n" blocks, sorted: the list keeps no order.
    static std::vector<std::string> blocksOf(const std::string& text)
    {
        // A cut falls between a line end and the next bracket. In "[a]\r\ntrust=1\r\n[b]..." the
        // match is at 12, and adding 2 makes the next block start at 14, so each block keeps its
        // own line end. Text ahead of the first section becomes a block too, and empty text gives
        // no blocks.
        std::vector<std::string> blocks;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t next = text.find("\r\n[", start);
            next = next == std::string::npos ? text.size() : next + 2;
            blocks.push_back(text.substr(start, next - start));
            start = next;
        }
        std::sort(blocks.begin(), blocks.end());
        return blocks;
    }

    std::filesystem::path install;
    std::filesystem::path trustFile;
    // The tests put lambdas into these hooks that hold their local variables by reference, so such
    // a hook must not be called once its test body has returned.
    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
};

// An empty folder means the root. It must not be null, since the test reads its first character to
// decide whether the key gets a folder prefix.
struct FileMet {
    const wchar_t* name;
    const wchar_t* folder;
};

// Each case runs as many starts as it lists questions: load, meet the files, save.
TEST_F(ModuleServiceTest, TrustFollowsTheAnswersAndTheFilesPresent)
{
    struct Case {
        const char* name;
        const char* ini;  // null: no module.ini
        std::vector<FileMet> files;
        // Keys the scripted user says yes to; a question about any other key is answered no.
        std::set<std::wstring> accepted;
        // One inner list per start, in the order of the questions. An empty inner list still
        // counts as a start, one in which nothing may be asked, so {{}} and {} are not the same.
        std::vector<std::vector<std::wstring>> askedPerStart;
        // Files allowed at the last start.
        std::vector<std::wstring> trusted;
        // module.ini after the last start; unset: as before (absent stays absent).
        std::optional<std::vector<std::string>> after;
    };
    // Where two starts are listed, the second shows what the save kept. With z.anm2 at trust 0 and
    // a yes, start one asks and writes 1, and start two asks nothing yet still allows the file. In
    // the case of the section without trust, a.anm2 is known, b.anm2 stops the reading, and c.anm2
    // is therefore asked about despite its trust=1; the save then writes a.anm2 and c.anm2.
    const Case cases[] = {
        {"a new file in a sub-folder is asked for under folder\\name and kept",
         nullptr,
         {{L"calc.mod2", L"pack"}},
         {L"pack\\calc.mod2"},
         {{L"pack\\calc.mod2"}, {}},
         {L"pack\\calc.mod2"},
         std::vector<std::string>{"[pack\\calc.mod2]\r\ntrust=1\r\n"}},
        {"a refused file is not used, not stored and asked again",
         nullptr,
         {{L"x.anm2", L""}},
         {},
         {{L"x.anm2"}, {L"x.anm2"}},
         {},
         std::nullopt},
        {"a listed file that is gone is dropped",
         "[gone.anm2]\r\ntrust=1\r\n[kept.anm2]\r\ntrust=1\r\n",
         {{L"kept.anm2", L""}},
         {},
         {{}},
         {L"kept.anm2"},
         std::vector<std::string>{"[kept.anm2]\r\ntrust=1\r\n"}},
        {"trust 0 is asked at every start while refused",
         "[z.anm2]\r\ntrust=0\r\n",
         {{L"z.anm2", L""}},
         {},
         {{L"z.anm2"}, {L"z.anm2"}},
         {},
         std::nullopt},
        {"trust 0 accepted becomes 1",
         "[z.anm2]\r\ntrust=0\r\n",
         {{L"z.anm2", L""}},
         {L"z.anm2"},
         {{L"z.anm2"}, {}},
         {L"z.anm2"},
         std::vector<std::string>{"[z.anm2]\r\ntrust=1\r\n"}},
        {"nothing new and nothing missing leaves the file alone",
         "; written by hand\r\n[a.anm2]\r\ntrust=1\r\n",
         {{L"a.anm2", L""}},
         {},
         {{}},
         {L"a.anm2"},
         std::nullopt},
        {"a section without trust ends the list",
         "[a.anm2]\r\ntrust=1\r\n[b.anm2]\r\nother=1\r\n[c.anm2]\r\ntrust=1\r\n",
         {{L"a.anm2", L""}, {L"c.anm2", L""}},
         {L"c.anm2"},
         {{L"c.anm2"}},
         {L"a.anm2", L"c.anm2"},
         std::vector<std::string>{"[a.anm2]\r\ntrust=1\r\n", "[c.anm2]\r\ntrust=1\r\n"}},
        {"only 1 trusts",
         "[n.anm2]\r\ntrust=2\r\n[m.anm2]\r\ntrust=-1\r\n",
         {{L"n.anm2", L""}, {L"m.anm2", L""}},
         {},
         {{L"n.anm2", L"m.anm2"}},
         {},
         std::nullopt},
        {"keys compare with their case",
         "[A.anm2]\r\ntrust=1\r\n",
         {{L"a.anm2", L""}},
         {L"a.anm2"},
         {{L"a.anm2"}},
         {L"a.anm2"},
         std::vector<std::string>{"[a.anm2]\r\ntrust=1\r\n"}},
        {"keys are UTF-8 in the file",
         "[日本\\語.anm2]\r\ntrust=1\r\n",
         {{L"語.anm2", L"日本"}},
         {},
         {{}},
         {L"日本\\語.anm2"},
         std::nullopt},
        {"a file in the root and one of the same name in a folder are two keys",
         "[s.mod2]\r\ntrust=1\r\n",
         {{L"s.mod2", L""}, {L"s.mod2", L"sub"}},
         {L"sub\\s.mod2"},
         {{L"sub\\s.mod2"}, {}},
         {L"s.mod2", L"sub\\s.mod2"},
         std::vector<std::string>{"[s.mod2]\r\ntrust=1\r\n", "[sub\\s.mod2]\r\ntrust=1\r\n"}},
        {"an unreadable list asks again",
         "trust=1\r\n[broken.anm2\r\n",
         {{L"broken.anm2", L""}},
         {},
         {{L"broken.anm2"}},
         {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the list of the case before has to go first; otherwise a
        // case with a null ini would start with foreign keys.
        std::filesystem::remove(trustFile);
        if (c.ini) {
            writeText(trustFile, c.ini);
        }
        std::vector<std::wstring> asked;
        Plugin::pluginHooks().confirmTrustModule = [&](const std::wstring& key) {
            asked.push_back(key);
            return c.accepted.count(key) != 0;
        };
        std::vector<std::wstring> trusted;
        // Both lists are emptied at each start: the questions are compared start by start, while
        // trusted keeps only the last start for the check after the loop.
        for (std::size_t start = 0; start < c.askedPerStart.size(); ++start) {
            asked.clear();
            trusted.clear();
            Plugin::ModuleService service;
            // Loading comes before the checks, or listed keys would be asked about as new. Saving
            // comes after them, because a listed key that no check has met is dropped from the
            // file.
            service.loadTrustFile();
            for (const FileMet& file : c.files) {
                // The last argument false means the file was found and not installed, which
                // selects the confirmTrustModule question.
                if (service.checkTrust(file.name, file.folder, Plugin::ModuleService::kScriptFile, false)) {
                    trusted.push_back(*file.folder ? std::wstring(file.folder) + L"\\" + file.name : file.name);
                }
            }
            service.saveTrustFile();
            EXPECT_EQ(asked, c.askedPerStart[start]) << "start " << start + 1;
        }
        EXPECT_EQ(trusted, c.trusted);
        // Only a rewritten list is compared by sorted blocks. A list that should be left alone
        // must match to the byte, comments included, and a list that never existed must not have
        // been created by the save.
        if (c.after) {
            EXPECT_EQ(blocksOf(readText(trustFile)), *c.after);
        } else if (c.ini) {
            EXPECT_EQ(readText(trustFile), c.ini);
        } else {
            EXPECT_FALSE(std::filesystem::exists(trustFile));
        }
    }
}

TEST_F(ModuleServiceTest, PackagesAreRefusedAndInstallingAsksTheInstallQuestion)
{
    Plugin::ModuleService service;
    bool asked = false;
    // The assignment records the call and also answers yes, so asking this question by mistake
    // would both set the flag and let b.anm2 through.
    Plugin::pluginHooks().confirmTrustModule = [&](const std::wstring&) { return asked = true; };
    std::vector<std::pair<std::wstring, bool>> installs;
    Plugin::pluginHooks().confirmInstallFile = [&](const std::wstring& key, bool overwrite) {
        installs.emplace_back(key, overwrite);
        return key != L"b.anm2";
    };
    // Type 3 is refused with an error and not with a false result, and this happens before any
    // question: installs must hold just the two later keys.
    EXPECT_NE(TestSupport::messageOf([&] { service.checkTrust(L"a.vn2pkg.zip", L"", 3, false); })
                  .find("invalid trust file type"),
              std::string::npos);
    // With the last argument true the answer comes from confirmInstallFile. A yes is stored as
    // trust 1, and a no leaves nothing in the map.
    EXPECT_TRUE(service.checkTrust(L"a.anm2", L"", 2, true));
    EXPECT_FALSE(service.checkTrust(L"b.anm2", L"", 2, true));
    const std::vector<std::pair<std::wstring, bool>> expected = {{L"a.anm2", false}, {L"b.anm2", false}};
    EXPECT_EQ(installs, expected);
    EXPECT_FALSE(asked);
    // This one is an ASSERT because at() in the next line would throw if the key were absent.
    ASSERT_EQ(service.getTrustMap().size(), 1u);
    EXPECT_EQ(service.getTrustMap().at(L"a.anm2").trust, 1);
}

// Without anyone to ask, a new file is refused; a failed write is swallowed.
TEST_F(ModuleServiceTest, NoQuestionRefusesAndAFailedSaveIsSilent)
{
    Plugin::ModuleService service;
    // No hook has been set yet at this point. The same service accepts the same file two lines
    // later, so a refusal is not remembered within a run.
    EXPECT_FALSE(service.checkTrust(L"a.anm2", L"", 2, false));
    Plugin::pluginHooks().confirmTrustModule = [](const std::wstring&) { return true; };
    EXPECT_TRUE(service.checkTrust(L"a.anm2", L"", 2, false));
    // A folder in the place of module.ini makes the write fail. The file accepted just before
    // gives the save something new to write; without it the save could pass without trying.
    std::filesystem::create_directories(trustFile);
    EXPECT_NO_THROW(service.saveTrustFile());
    EXPECT_TRUE(std::filesystem::is_directory(trustFile));
}

// Names that would forge a section are refused unasked; every other name comes back as it went in.
TEST_F(ModuleServiceTest, HostileNamesAreRefusedAndTheRestRoundTrip)
{
    // Written out as it stands, the first name would give evil.anm2 a section of its own with
    // trust=1. The name with a NUL needs its length of 8, since a plain literal would end after
    // the "a". The literal with 2067 is split because the "a" that follows would be read as
    // another hex digit of the escape.
    const std::wstring hostile[] = {
        L"x.anm2\r\n[evil.anm2]\r\ntrust=1\r\n[y.anm2",
        L"a\nb.anm2",
        L"a\rb.anm2",
        std::wstring(L"a\0b.anm2", 8),
        // Shown as "note2fnv.txt" and "a.anm2" by the marks that turn the order.
        L"note\x202etxt.vnf2",
        L"\x2067" L"a.anm2\x2069",
        L"b\x200f.anm2",
        L"c\x061c.anm2",
    };
    // These names hold characters that mean something in an ini file, such as brackets, a
    // semicolon, an equals sign and outer spaces, or letters outside ASCII. They must survive
    // being written and read without change.
    const std::wstring odd[] = {L"a].anm2", L"[b.anm2", L";c.anm2", L" d.anm2 ", L"e=1.anm2", L"名前.anm2"};
    std::vector<std::wstring> asked;
    Plugin::pluginHooks().confirmTrustModule = [&](const std::wstring& key) {
        asked.push_back(key);
        return true;
    };
    {
        // The inner scope ends this service before the second one loads, so whatever the second
        // knows has come through the file.
        Plugin::ModuleService service;
        service.loadTrustFile();
        for (const std::wstring& name : hostile) {
            EXPECT_FALSE(service.checkTrust(name, L"", Plugin::ModuleService::kScriptFile, false));
            // A folder name becomes part of the key, so the same names are tried there with a
            // harmless file name.
            EXPECT_FALSE(service.checkTrust(L"z.anm2", name, Plugin::ModuleService::kScriptFile, false));
        }
        EXPECT_TRUE(asked.empty());
        for (const std::wstring& name : odd) {
            EXPECT_TRUE(service.checkTrust(name, L"", Plugin::ModuleService::kScriptFile, false));
        }
        service.saveTrustFile();
    }
    EXPECT_EQ(asked.size(), std::size(odd));
    asked.clear();
    // From here on the answer is no. An odd name that is still allowed below must have been found
    // in the saved list under exactly the same key.
    Plugin::pluginHooks().confirmTrustModule = [&](const std::wstring& key) {
        asked.push_back(key);
        return false;
    };
    Plugin::ModuleService service;
    service.loadTrustFile();
    for (const std::wstring& name : odd) {
        EXPECT_TRUE(service.checkTrust(name, L"", Plugin::ModuleService::kScriptFile, false));
    }
    // A name that is really new shows that the refusing hook is in use: it is the only key asked
    // about, and the map does not grow by it.
    EXPECT_FALSE(service.checkTrust(L"evil.anm2", L"", Plugin::ModuleService::kScriptFile, false));
    EXPECT_EQ(asked, std::vector<std::wstring>{L"evil.anm2"});
    EXPECT_EQ(service.getTrustMap().size(), std::size(odd));
    EXPECT_EQ(readText(trustFile).find("evil"), std::string::npos);
}

// A key that turns the shown order, trusted in the list by an older program or by
// hand, no longer loads its file; the list keeps only the keys it may hold.
TEST_F(ModuleServiceTest, TrustedKeysWithOrderMarksAreRefused)
{
    // The two marked keys are stored with trust 1, so a plain lookup would allow them. The hook
    // below would say yes as well, which leaves the check of the name itself as the only reason
    // for a refusal.
    writeText(trustFile, "[note\u202etxt.vnf2]\r\ntrust=1\r\n[pack\u2066\\x.vnx2]\r\ntrust=1\r\n[plain.vnf2]\r\ntrust=1\r\n");
    bool asked = false;
    Plugin::pluginHooks().confirmTrustModule = [&](const std::wstring&) {
        asked = true;
        return true;
    };
    {
        Plugin::ModuleService service;
        service.loadTrustFile();
        EXPECT_FALSE(service.checkPluginTrust(L"/data/Plugin/note\x202etxt.vnf2", L""));
        EXPECT_FALSE(service.checkPluginTrust(L"/data/Plugin/pack\x2066/x.vnx2", L"pack\x2066"));
        EXPECT_TRUE(service.checkPluginTrust(L"/data/Plugin/plain.vnf2", L""));
        EXPECT_FALSE(asked);
        service.saveTrustFile();
    }
    // The whole text can be compared here, as a single remaining section has no order to vary. The
    // marked keys are gone from the file although their files were met in this run.
    EXPECT_EQ(readText(trustFile), "[plain.vnf2]\r\ntrust=1\r\n");
}

TEST(TrustFileTest, SectionsInFileOrderWithTheirFirstTrust)
{
    struct Case {
        std::string_view text;
        // "name=trust" or "name" without a usable trust, in order.
        std::vector<std::string> sections;
    };
    // The first trust line counts and a repeated section adds nothing: [a] with 5 and 6, then [b],
    // then [a] with 7 gives a=5 and b. A space before the key hides the line, while one before the
    // value does not, hence a=4. The NUL case passes its length of 20 because a view made from the
    // bare literal would stop after "[z]".
    const Case cases[] = {
        {"", {}},
        {"[a]\r\ntrust=1\r\n[b]\ntrust=0\n", {"a=1", "b=0"}},
        {"trust=1\r\n[a]\r\n", {"a"}},
        {"[a]\r\ntrust=abc\r\n", {"a"}},
        {"[a]\r\ntrust=5\r\ntrust=6\r\n[b]\r\n[a]\r\ntrust=7\r\n", {"a=5", "b"}},
        {";[c]\r\n[a]\r\n; trust=2\r\n trust=3\r\ntrust= 4\r\n", {"a=4"}},
        {"[]\r\ntrust=1\r\n[x]\r\nTrust=1\r\n", {"x"}},
        {std::string_view("[z]\0\r\ntrust=1\0junk\r\n", 20), {"z=1"}},
        {"[a]\r\ntrust=99999999999\r\n", {"a"}},
        {"[b\\c]\r\ntrust=1", {"b\\c=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        std::vector<std::string> got;
        for (const Plugin::TrustFileSection& section : Plugin::readTrustFile(c.text)) {
            // A section without a usable number is listed by its name alone, so that a missing
            // trust cannot be mistaken for trust=0.
            got.push_back(section.trust ? section.name + "=" + std::to_string(*section.trust) : section.name);
        }
        EXPECT_EQ(got, c.sections);
    }
}

}  // namespace

namespace {

// Scans hand over found paths: the key is the file name after the last separator, under its sub-folder.
TEST_F(ModuleServiceTest, FoundPathsAreCutToTheirFileName)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* key;
    };
    // Both kinds of separator are cut, and the prefix comes from the folder argument:
    // /data/Plugin/a.vnf2 with an empty folder gives a.vnf2, not Plugin\a.vnf2. The joined key
    // uses a backslash even when the path has slashes.
    const Case cases[] = {
        {L"/data/Plugin/a.vnf2", L"", L"a.vnf2"},
        {L"/data/Plugin/pack/a.vnf2", L"pack", L"pack\\a.vnf2"},
        {L"C:\\data\\Plugin\\b.vni2", L"", L"b.vni2"},
        {L"bare.vnx2", L"", L"bare.vnx2"},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> asked;
        Plugin::pluginHooks().confirmTrustModule = [&](const std::wstring& key) {
            asked.push_back(key);
            return true;
        };
        // A new service that loads no list knows no keys, so each path leads to exactly one
        // question, and that question shows the key.
        Plugin::ModuleService service;
        EXPECT_TRUE(service.checkPluginTrust(c.path, c.folder));
        EXPECT_EQ(asked, std::vector<std::wstring>{c.key});
    }
}

}  // namespace
