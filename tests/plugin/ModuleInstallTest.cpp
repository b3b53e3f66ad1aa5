/*
 * Drives the installing and removing of plug-ins, scripts and packages in a program folder made
 * for each test. The work has two halves: a request asks its question through the hooks, saves the
 * trust list, queues the files and asks for a restart, while the copying and deleting wait until
 * the service is destroyed. Tests therefore check questions, requests and trust keys after the
 * request, and the installed files after stop(). The recorded answers live as long as the fixture,
 * so a test with several rounds clears what it compares.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FileText.h"
#include "InstallFolder.h"
#include "MessageOf.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Text.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginHooks.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::readText;
using TestSupport::writeText;

// Reads the narrow path as UTF-8 and gives the wide form that the service's calls take.
std::wstring wide(const fs::path& path)
{
    return System::utf8ToWide(path.string());
}

// A program folder whose data folder receives the installs, a folder of dropped
// files beside it, and the questions answered from maps.
class ModuleInstallTest : public testing::Test {
protected:
    void SetUp() override
    {
        install = TestSupport::makeInstallFolder({});
        data = install / "data";
        // This folder and outside lie beside the program folder, so a file that turns up or
        // changes there shows a write that left the data folder.
        dropped = install.parent_path() / "dropped";
        outside = install.parent_path() / "outside";
        for (const char* folder : {"Plugin", "Script", "Package"}) {
            fs::create_directories(data / folder);
        }
        fs::create_directories(dropped);
        fs::create_directories(outside);
        auto& hooks = Plugin::pluginHooks();
        // Records the question and says yes unless the test put the key into refused. The suffix
        // "(over)" tells that a file is already in place.
        hooks.confirmInstallFile = [this](const std::wstring& key, bool overwrite) {
            asked.push_back(System::wideToUtf8(key) + (overwrite ? " (over)" : ""));
            return refused.count(System::wideToUtf8(key)) == 0;
        };
        // Keeps the texts and the file list of the question apart, so tests can compare either;
        // acceptPackages decides the answer for all packages.
        hooks.confirmInstallPackage = [this](const std::vector<Plugin::PackageFile>& files, const std::wstring& name,
                                             const std::wstring& information, const std::wstring& text) {
            asked.push_back(System::wideToUtf8(name + L"|" + information + L"|" + text));
            list(files);
            return acceptPackages;
        };
        // Agrees at all times, so an uninstall request in these tests is always queued.
        hooks.confirmUninstallPackage = [this](QWidget*, const std::vector<Plugin::PackageFile>& files,
                                               const std::wstring& name, const std::wstring& information) {
            asked.push_back(System::wideToUtf8(name + L"|" + information));
            list(files);
            return true;
        };
        hooks.requestRestart = [this] { ++restarts; };
        hooks.showExceptionBox = [this](const std::string& text) { shown.push_back(text); };
    }
    void TearDown() override
    {
        // Runs the remaining shut-down work while the hooks still stand. Left to the destructor it
        // would come too late: hooks is the last member and is destroyed before the service.
        service.reset();
        System::FileName::resetVariableList();
    }

    // The new service is built before the assignment destroys the old one, so work still queued in
    // the old one runs in between, ahead of loadTrustFile. Tests that need the copies done first
    // call stop().
    Plugin::ModuleService& start()
    {
        service = std::make_unique<Plugin::ModuleService>();
        service->loadTrustFile();
        return *service;
    }

    // Runs the shut-down work.
    void stop() { service.reset(); }

    // The default text is what the tests later look for in the installed copy.
    fs::path drop(const std::string& name, const std::string& text = "module")
    {
        writeText(dropped / name, text);
        return dropped / name;
    }

    // Builds a real archive with the zip script; an entry is "name=content" or one of the special
    // forms used below. Entries stand in single quotes, so line breaks, backslashes and percent
    // signs reach the script unchanged, but an entry must not hold a single quote itself.
    // QV_SOURCE_DIR has to be set.
    fs::path package(const std::string& name, const std::vector<std::string>& entries)
    {
        const fs::path path = dropped / name;
        std::string command =
            std::string("/usr/bin/python3 ") + std::getenv("QV_SOURCE_DIR") + "/tests/core/make_zip.py '" + path.string() + "'";
        for (const std::string& entry : entries) {
            command += " '" + entry + "'";
        }
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that gives one.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    // Each file as "path", then " overwrite" or " delete", then " conflict".
    void list(const std::vector<Plugin::PackageFile>& files)
    {
        // Indexed by the file's state, which must therefore be 0, 1 or 2.
        static const char* const kStates[] = {"", " overwrite", " delete"};
        for (const Plugin::PackageFile& file : files) {
            listed.push_back(System::wideToUtf8(file.path) + kStates[file.state] + (file.conflict ? " conflict" : ""));
            sizes.push_back(file.size);
        }
    }

    // Gives "key=trust" lines, sorted so that comparisons do not hang on the map's order. The sort
    // goes by bytes, which puts capital letters before small ones. Needs a running service, so
    // call it before stop().
    std::vector<std::string> trustKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& [key, entry] : service->getTrustMap()) {
            keys.push_back(System::wideToUtf8(key) + "=" + std::to_string(entry.trust));
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    fs::path install;
    fs::path data;
    fs::path dropped;
    fs::path outside;
    std::unique_ptr<Plugin::ModuleService> service;
    std::vector<std::string> asked;
    std::vector<std::string> listed;
    // Filled together with listed: the same index means the same file.
    std::vector<std::int64_t> sizes;
    // Keys that the single-file question answers with no, written as the question shows them.
    std::set<std::string> refused;
    bool acceptPackages = true;
    int restarts = 0;
    std::vector<std::string> shown;
    // Declared last and so destroyed first, which is why TearDown ends the service by hand.
    System::ScopedHooks<Plugin::PluginHooks> hooks{Plugin::pluginHooks()};
};

TEST(InstallFileType, ByExtensionThenByPackageSuffix)
{
    // Type 1 stands for plug-ins, 2 for scripts, 3 for packages and 0 for everything else.
    // Extensions match in any case, while the package suffix must be in small letters. A bare
    // "vni2" has no dot and gives 0, but "vn2pkg.zip" is accepted without a name before it.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"a.vni2", 1}, {L"a.VNO2", 1}, {L"a.vnf2", 1}, {L"a.Vnx2", 1},  {L"a.mod2", 2},        {L"a.anm2", 2},
        {L"a.OBJ2", 2}, {L"a.cam2", 2}, {L"a.scn2", 2}, {L"a.tra2", 2},  {L"a.anm", 2},         {L"a.tra", 2},
        {L"t.vn2pkg.zip", 3}, {L"vn2pkg.zip", 3}, {L"t.VN2PKG.ZIP", 0}, {L"t.zip", 0},   {L"a.txt", 0},
        {L"vni2", 0},   {L"", 0},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(Plugin::ModuleService::getInstallFileType(name), type) << System::wideToUtf8(name);
    }
    EXPECT_NE(TestSupport::messageOf([] { Plugin::ModuleService::getInstallPluginScriptPath(0, L""); })
                  .find("invalid install file type"),
              std::string::npos);
}

// Dropped single files: what is asked, what is queued, what is trusted, and the restart.
TEST_F(ModuleInstallTest, DroppedFilesAreAskedQueuedTrustedAndRestart)
{
    // The names are dropped in one request. Paths in existing and targets are relative to the data
    // folder; asked and trust use the key, the path below Plugin or Script with backslashes.
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> existing;
        std::set<std::string> refused;
        std::vector<std::string> asked;
        std::vector<std::string> targets;
        std::vector<std::string> trust;
        int restarts;
        const char* error;
    };
    // Script/b/fx.anm2 has the key b\fx.anm2, and a new script goes to the top of Script. With
    // x.anm2 refused and y.mod2 accepted one restart is still due; with every file refused there
    // is none, and no trust entry either.
    const Case cases[] = {
        {{"a.vnx2"}, {}, {}, {"a.vnx2"}, {"Plugin/a.vnx2"}, {"a.vnx2=1"}, 1, ""},
        {{"B.VNF2"}, {"Plugin/B.VNF2"}, {}, {"B.VNF2 (over)"}, {"Plugin/B.VNF2"}, {"B.VNF2=1"}, 1, ""},
        // An update goes into the first sub-folder in listing order that holds the name.
        {{"fx.anm2"}, {"Script/b/fx.anm2", "Script/c/fx.anm2"}, {}, {"b\\fx.anm2 (over)"}, {"Script/b/fx.anm2"},
         {"b\\fx.anm2=1"}, 1, ""},
        {{"new.obj2"}, {"Script/b/other.obj2"}, {}, {"new.obj2"}, {"Script/new.obj2"}, {"new.obj2=1"}, 1, ""},
        {{"x.anm2", "y.mod2"}, {}, {"x.anm2"}, {"x.anm2", "y.mod2"}, {"Script/y.mod2"}, {"y.mod2=1"}, 1, ""},
        {{"x.anm2"}, {}, {"x.anm2"}, {"x.anm2"}, {}, {}, 0, ""},
        {{"notes.txt"}, {}, {}, {}, {}, {}, 0, "invalid install file type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        // Keeps one case from feeding the next: a script left behind would turn a new file into an
        // update, and an old module.ini would be read by start(). The folder is not made again
        // here, so y.mod2 has to arrive without it.
        fs::remove_all(data / "Script");
        fs::remove(data / "module.ini");
        for (const std::string& file : c.existing) {
            fs::create_directories((data / file).parent_path());
            writeText(data / file, "old");
        }
        asked.clear();
        restarts = 0;
        refused = c.refused;
        Plugin::ModuleService& modules = start();
        std::vector<std::wstring> paths;
        for (const std::string& name : c.names) {
            paths.push_back(wide(drop(name)));
        }
        const std::string message = TestSupport::messageOf([&] { modules.requestInstallPluginScriptFile(paths); });
        // An empty error column stands for no throw, for which messageOf gives a text with "no
        // error" in it.
        EXPECT_NE(message.find(*c.error ? c.error : "no error"), std::string::npos) << message;
        EXPECT_EQ(asked, c.asked);
        std::vector<std::string> targets;
        for (const auto& request : modules.getInstallRequests()) {
            targets.push_back(fs::path(System::wideToUtf8(request.target)).lexically_relative(data).string());
        }
        EXPECT_EQ(targets, c.targets);
        EXPECT_EQ(trustKeys(), c.trust);
        EXPECT_EQ(restarts, c.restarts);
        // The trust entry is written at once for the restarted program.
        EXPECT_EQ(fs::exists(data / "module.ini"), c.restarts > 0);
        // The copies run here, so the targets can be read only after this line. For B.VNF2 the old
        // content must now be replaced.
        stop();
        for (const std::string& target : c.targets) {
            EXPECT_EQ(readText(data / target), "module") << target;
        }
    }
}

// At shut-down each copy is logged; a failing one is shown and the next still runs;
// a link in the target's place is never written through.
TEST_F(ModuleInstallTest, ShutDownCopiesEachFileAndShowsFailures)
{
    Plugin::ModuleService& modules = start();
    const fs::path missing = drop("missing.vnx2");
    const fs::path linked = drop("linked.vnx2");
    const fs::path good = drop("good.vnx2", "good");
    writeText(outside / "target", "kept");
    // The target is a link to a file outside. Copying through it would change "kept", so the copy
    // has to fail and leave the link's target alone.
    fs::create_symlink(outside / "target", data / "Plugin" / "linked.vnx2");
    // The good file comes last, which proves that the two failures before it do not end the run.
    modules.requestInstallPluginScriptFile({wide(missing), wide(linked), wide(good)});
    // Removed between request and shut-down, so the queued copy finds no source.
    fs::remove(missing);
    LogCapture log;
    stop();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("CopyFile"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("CopyFile"), std::string::npos) << shown[1];
    EXPECT_EQ(readText(data / "Plugin" / "good.vnx2"), "good");
    EXPECT_EQ(readText(outside / "target"), "kept");
    EXPECT_TRUE(log.contains("INFO|Plugin::ModuleService::executeInstallPluginScriptFile|install : " + good.string()
                             + " -> " + (data / "Plugin" / "good.vnx2").string()));
}

// A package: its description, the trust of its modules and scripts, its files and record.
TEST_F(ModuleInstallTest, PackagesInstallTheirFilesAndRecord)
{
    // Two members must be refused: Other is not a folder that packages may fill, and the last path
    // climbs out of Script. The id "to:ols" holds a colon, which becomes an underscore in the
    // record's name, to_ols.ini.
    const fs::path tools = package("tools.vn2pkg.zip",
                                   {"package.ini=[package]\nname=道具\ninformation=便利な道具\nid=to:ols\n",
                                    "package.txt=説明文", "Plugin/t.vnx2=t", "Script/tools/t.anm2=a",
                                    "Language/tools.vnl2=l", "Other/x.txt=o", "Script/../x.anm2=up"});
    Plugin::ModuleService& modules = start();
    LogCapture log;
    modules.requestInstallPluginScriptFile({wide(tools)});
    EXPECT_EQ(asked, std::vector<std::string>{"道具|便利な道具|説明文"});
    // The list is sorted by path and not in archive order, where Language came last. The two
    // package files served the question and are not installed themselves.
    const std::vector<std::string> files = {"Language\\tools.vnl2", "Plugin\\t.vnx2", "Script\\tools\\t.anm2"};
    EXPECT_EQ(listed, files);
    // The language file is installed but names no module, so it gets no trust entry.
    EXPECT_EQ(trustKeys(), (std::vector<std::string>{"t.vnx2=1", "tools\\t.anm2=1"}));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(log.contains("member refused : Other\\x.txt"));
    EXPECT_TRUE(log.contains("member refused : Script\\..\\x.anm2"));
    stop();
    EXPECT_EQ(readText(data / "Plugin" / "t.vnx2"), "t");
    EXPECT_EQ(readText(data / "Script" / "tools" / "t.anm2"), "a");
    EXPECT_EQ(readText(data / "Language" / "tools.vnl2"), "l");
    EXPECT_FALSE(fs::exists(data / "Other"));
    // The record repeats the sorted list with numbers from 0. Uninstalls and updates work from
    // these lines, so their form matters to later runs.
    EXPECT_EQ(readText(data / "Package" / "to_ols.ini"),
              "[package]\r\nname=道具\r\ninformation=便利な道具\r\nfile=tools.vn2pkg.zip\r\nuninstallSubFolderFile=0\r\n"
              "[files]\r\n0=Language\\tools.vnl2\r\n1=Plugin\\t.vnx2\r\n2=Script\\tools\\t.anm2\r\n");
    EXPECT_TRUE(log.contains("INFO|Plugin::ModuleService::Package::install|create : "));
    EXPECT_TRUE(log.contains("INFO|System::Zip::copyFile|copy : Plugin\\t.vnx2 -> "));

    const auto installed = Plugin::ModuleService::getInstalledPackageList();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].name, L"道具");
    // The value depends on the clock, so its length alone is compared.
    EXPECT_EQ(installed[0].date.size(), 19u);
    // Counts folders below Plugin and Script alone: Plugin\t.vnx2 lies at the top and adds none.
    EXPECT_EQ(installed[0].subFolders, std::vector<std::wstring>{L"Script\\tools"});
}

// A member whose name holds a control character is refused before the question and
// never written; the package's other files, its record and the trust list still are.
TEST_F(ModuleInstallTest, MembersWithControlCharactersAreNeverListedOrWritten)
{
    const fs::path named = package("named.vn2pkg.zip", {"Plugin/a\r\nb.vnx2=x", "Script/t\x1b.anm2=x",
                                                        "Script/s\u2028.anm2=x", "Plugin/good.vnx2=g"});
    Plugin::ModuleService& modules = start();
    LogCapture log;
    modules.requestInstallPluginScriptFile({wide(named)});
    EXPECT_EQ(listed, std::vector<std::string>{"Plugin\\good.vnx2"});
    EXPECT_EQ(trustKeys(), std::vector<std::string>{"good.vnx2=1"});
    // The log shows the characters in escaped form, so a refused name cannot break its log line in
    // two.
    EXPECT_TRUE(log.contains("member refused : Plugin\\a\\r\\nb.vnx2"));
    EXPECT_TRUE(log.contains("member refused : Script\\t\\x1b.anm2"));
    EXPECT_TRUE(shown.empty());
    // Read before stop(), as the trust list is saved with the request. A key forms a section line
    // of its own here, which is why a name with line breaks must not get this far.
    EXPECT_EQ(readText(data / "module.ini"), "[good.vnx2]\r\ntrust=1\r\n");
    stop();
    EXPECT_EQ(readText(data / "Plugin" / "good.vnx2"), "g");
    EXPECT_EQ(readText(data / "Package" / "named.vn2pkg.ini"),
              "[package]\r\nname=named\r\ninformation=\r\nfile=named.vn2pkg.zip\r\nuninstallSubFolderFile=0\r\n"
              "[files]\r\n0=Plugin\\good.vnx2\r\n");
    // Walks the folders instead of asking for the refused names, so a file written under a changed
    // name would be found too.
    for (const char* folder : {"Plugin", "Script"}) {
        for (const auto& entry : fs::directory_iterator(data / folder)) {
            EXPECT_EQ(entry.path().filename(), "good.vnx2");
        }
    }

    // An archive whose own name would break the record's line is refused, and said so.
    const fs::path broken = package("a\nb.vn2pkg.zip", {"Plugin/c.vnx2=c"});
    // The restart count stays at 1 from the first package: a refused archive asks for none.
    start().requestInstallPluginScriptFile({wide(broken)});
    EXPECT_EQ(restarts, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("invalid package file name"), std::string::npos) << shown[0];
}

// A member whose name holds a mark that turns the shown order ("Plugin\note<U+202E>txt.vnf2"
// shows as "note2fnv.txt") is refused before the question: never listed, trusted or written.
TEST_F(ModuleInstallTest, MembersWithMarksThatTurnTheShownOrderAreRefused)
{
    const wchar_t marks[] = {0x061c, 0x200e, 0x200f, 0x202a, 0x202b, 0x202c,
                             0x202d, 0x202e, 0x2066, 0x2067, 0x2068, 0x2069};
    std::vector<std::string> entries = {"Plugin/good.vnx2=g"};
    // One member for each mark, so a single mark missing from the check would show up as an extra
    // listed file.
    for (const wchar_t mark : marks) {
        entries.push_back("Plugin/note" + System::wideToUtf8(std::wstring(1, mark)) + "txt.vnf2=x");
    }
    // The mark stands in the folder part, which shows that the whole path is checked and not just
    // the file name.
    entries.push_back("Script/sub" + System::wideToUtf8(L"\x2067") + "/a.anm2=x");
    Plugin::ModuleService& modules = start();
    LogCapture log;
    modules.requestInstallPluginScriptFile({wide(package("marks.vn2pkg.zip", entries))});
    EXPECT_EQ(listed, std::vector<std::string>{"Plugin\\good.vnx2"});
    EXPECT_EQ(trustKeys(), std::vector<std::string>{"good.vnx2=1"});
    EXPECT_TRUE(log.contains("member refused : Plugin\\note\\u202etxt.vnf2"));
    EXPECT_TRUE(log.contains("member refused : Script\\sub\\u2067\\a.anm2"));
    stop();
    for (const char* folder : {"Plugin", "Script"}) {
        for (const auto& entry : fs::directory_iterator(data / folder)) {
            EXPECT_EQ(entry.path().filename(), "good.vnx2");
        }
    }
}

// Trust entries come only from plug-ins in the plug-in folder and scripts in the
// script folder, as deep as the scans look; any other member names no module.
TEST_F(ModuleInstallTest, TrustEntriesComeOnlyFromModulesInTheirOwnFolders)
{
    // Five of the nine must give no entry: a plug-in under Figure, a script under Plugin, a
    // plug-in under Script, a plug-in two folders deep and a script under Language.
    const fs::path mixed = package("mixed.vn2pkg.zip",
                                   {"Figure/x.vnf2=f", "Plugin/x.anm2=s", "Script/y.vnx2=p", "Plugin/a/b/deep.vnx2=d",
                                    "Language/z.anm2=l", "Plugin/sub/ok.vnx2=p", "Script/s/ok.anm2=s",
                                    "Script/top.mod2=m", "Plugin/TOP.VNF2=p"});
    start().requestInstallPluginScriptFile({wide(mixed)});
    // All nine are still offered and installed; having no trust entry does not refuse a member.
    EXPECT_EQ(listed.size(), 9u);
    EXPECT_EQ(trustKeys(), (std::vector<std::string>{"TOP.VNF2=1", "s\\ok.anm2=1", "sub\\ok.vnx2=1", "top.mod2=1"}));
    EXPECT_EQ(Plugin::ModuleService::packageTrustKey(L"Figure\\x.vnf2"), L"");
    EXPECT_EQ(Plugin::ModuleService::packageTrustKey(L"Plugin\\x.vnx2"), L"x.vnx2");
}

// A trust list that cannot be written is said, as its files will be asked about again.
TEST_F(ModuleInstallTest, AFailedTrustListSaveIsShown)
{
    // A folder in the place of module.ini makes the saving fail.
    fs::create_directories(data / "module.ini");
    // One request with a package and a single file: the failure is shown once, not once for each,
    // and the restart is still asked for.
    start().requestInstallPluginScriptFile({wide(package("p.vn2pkg.zip", {"Plugin/a.vnx2=a"})), wide(drop("b.vnx2"))});
    EXPECT_EQ(restarts, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("module.ini"), std::string::npos) << shown[0];
}

// The archive's own statements bound it before the question: its number of files,
// each member's size and their sum; the question shows the sizes. At the limits it is asked.
TEST_F(ModuleInstallTest, PackagesPastTheirBoundsAreRefusedBeforeTheQuestion)
{
    using Package = Plugin::ModuleService::Package;
    // Makes a member that claims this size while it holds one byte, so the limits can be tried
    // without writing large files.
    const auto stated = [](std::uint64_t size, const std::string& name) {
        return "stated:" + std::to_string(size) + ":" + name + "=x";
    };
    // Lets one entry stand for count files, which keeps the command line short.
    const auto many = [](std::size_t count) { return "repeat:" + std::to_string(count) + ":Script/f{}.anm2=x"; };
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        const char* refusal;
    };
    const std::uint64_t member = Package::kFileSizeLimit;
    // The count covers every file of the archive: limit - 1 scripts, the description and a member
    // of a refused folder make limit + 1. Four members at the size limit reach the limit of the
    // sum exactly, so the single byte of e.vnx2 goes past it.
    const Case cases[] = {
        {"files at the limit", {many(Package::kFileCountLimit)}, nullptr},
        {"one file more", {many(Package::kFileCountLimit - 1), "package.txt=t", "Other/x.txt=o"},
         "too many files in package"},
        {"a member at the limit", {stated(member, "Plugin/a.vnx2"), "Plugin/b.vnx2=b"}, nullptr},
        {"a member a byte over", {stated(member + 1, "Plugin/a.vnx2"), "Plugin/b.vnx2=b"}, "package file too large"},
        {"the sum at the limit",
         {stated(member, "Plugin/a.vnx2"), stated(member, "Plugin/b.vnx2"), stated(member, "Plugin/c.vnx2"),
          stated(member, "Plugin/d.vnx2")},
         nullptr},
        {"the sum a byte over",
         {stated(member, "Plugin/a.vnx2"), stated(member, "Plugin/b.vnx2"), stated(member, "Plugin/c.vnx2"),
          stated(member, "Plugin/d.vnx2"), "Plugin/e.vnx2=e"},
         "package too large"},
    };
    // Archives at the limit do reach the question; answering no keeps their files from being
    // queued, so none is unpacked at the next start().
    acceptPackages = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        shown.clear();
        sizes.clear();
        const fs::path archive = package("bounds.vn2pkg.zip", c.entries);
        start().requestInstallPluginScriptFile({wide(archive)});
        EXPECT_EQ(asked.size(), c.refusal == nullptr ? 1u : 0u);
        EXPECT_TRUE(service->getInstallRequests().empty());
        if (c.refusal == nullptr) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(c.refusal), std::string::npos) << shown[0];
    }
    // What the question was told of the member at the limit.
    sizes.clear();
    // The question gets the size that the archive states for a.vnx2, not the one byte it holds,
    // and 4 for the text "four".
    start().requestInstallPluginScriptFile({wide(package("sized.vn2pkg.zip", {stated(member, "Plugin/a.vnx2"),
                                                                             "Plugin/b.vnx2=four"}))});
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{std::int64_t(member), 4}));
}

// The archive's entries, folders included, are counted from its central directory
// and bounded before anything is listed: a flood of folder entries is refused at once.
TEST_F(ModuleInstallTest, ArchivesOfTooManyEntriesAreRefusedBeforeTheirListing)
{
    using Package = Plugin::ModuleService::Package;
    // The last count is above 65535, the most that the 16-bit entry field of a zip file can hold,
    // so large counts have to be read right as well.
    const struct {
        std::size_t folders;
        bool refused;
    } cases[] = {{Package::kEntryCountLimit, false}, {Package::kEntryCountLimit + 1, true}, {300000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folders);
        shown.clear();
        const fs::path archive = package("folders.vn2pkg.zip", {"folders:" + std::to_string(c.folders)});
        start().requestInstallPluginScriptFile({wide(archive)});
        fs::remove(archive);
        // With no file among them nothing is asked either way.
        EXPECT_TRUE(asked.empty());
        EXPECT_TRUE(service->getInstallRequests().empty());
        ASSERT_EQ(shown.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            // The message names the full number of entries, so the count is not cut off at the
            // limit.
            EXPECT_NE(shown[0].find("too many entries: " + std::to_string(c.folders)), std::string::npos) << shown[0];
        }
    }
}

// A member that unpacks to more than its archive states is not written past that
// size, nor kept; the other files are, and the record lists them all for their uninstall.
TEST_F(ModuleInstallTest, AMemberLargerThanItsStatedSizeIsNotWritten)
{
    // The first member states 10 bytes and unpacks to 100000. The question can go only by the
    // stated size, so the difference comes out when the file is copied.
    start().requestInstallPluginScriptFile({wide(package(
        "bomb.vn2pkg.zip", {"stated:10:Plugin/a.vnx2=" + std::string(100000, 'a'), "Plugin/b.vnx2=b"}))});
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{10, 1}));
    stop();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("file larger than the archive states."), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("Plugin\\a.vnx2"), std::string::npos) << shown[0];
    EXPECT_FALSE(fs::exists(data / "Plugin" / "a.vnx2"));
    EXPECT_EQ(readText(data / "Plugin" / "b.vnx2"), "b");
    // Nothing but b.vnx2 may be left, so a part of the larger file under another name would be
    // noticed as well.
    for (const auto& entry : fs::directory_iterator(data / "Plugin")) {
        EXPECT_EQ(entry.path().filename(), "b.vnx2");
    }
    EXPECT_EQ(readText(data / "Package" / "bomb.vn2pkg.ini"),
              "[package]\r\nname=bomb\r\ninformation=\r\nfile=bomb.vn2pkg.zip\r\nuninstallSubFolderFile=0\r\n"
              "[files]\r\n0=Plugin\\a.vnx2\r\n1=Plugin\\b.vnx2\r\n");
}

// An update lists and removes what the old version had and the new one lacks.
TEST_F(ModuleInstallTest, UpdatesRemoveFilesTheNewVersionLacks)
{
    start().requestInstallPluginScriptFile(
        {wide(package("p.vn2pkg.zip", {"Plugin/a.vnx2=1", "Plugin/b.vnx2=1"}))});
    // Installs the first version and writes its record, which the second request compares with.
    stop();
    ASSERT_TRUE(fs::exists(data / "Plugin" / "b.vnx2"));
    listed.clear();
    // A second package that claims a.vnx2 as well, which is what marks the file as a conflict
    // below.
    writeText(data / "Package" / "other.ini", "[package]\r\nname=other\r\n[files]\r\n0=Plugin\\a.vnx2\r\n");
    // The packages have no id, so the equal archive name makes this an update of the first. It
    // lacks b.vnx2, which is therefore listed for deletion; a.vnx2 is in place and is overwritten.
    start().requestInstallPluginScriptFile({wide(package("p.vn2pkg.zip", {"Plugin/a.vnx2=2"}))});
    EXPECT_EQ(listed, (std::vector<std::string>{"Plugin\\a.vnx2 overwrite conflict", "Plugin\\b.vnx2 delete"}));
    stop();
    EXPECT_EQ(readText(data / "Plugin" / "a.vnx2"), "2");
    EXPECT_FALSE(fs::exists(data / "Plugin" / "b.vnx2"));
}

// A record with an empty member is read for its other members, and one with a value it cannot
// hold is passed over: each raised out of the listing and hid every installed package from the
// information window.
TEST_F(ModuleInstallTest, ARecordWithAnEmptyMemberListsItsOthers)
{
    writeText(data / "Package" / "broken.ini",
              "[package]\r\nname=broken\r\n[files]\r\n0=\r\n1=Script\\b.anm2\r\n");
    writeText(data / "Package" / "garbled.ini",
              "[package]\r\nname=garbled\r\nuninstallSubFolderFile=r\r\n[files]\r\n0=Script\\c.anm2\r\n");
    writeText(data / "Package" / "fine.ini", "[package]\r\nname=fine\r\n[files]\r\n0=Plugin\\a.vnx2\r\n");
    start();
    // Collects "name file" pairs and hides the fixture's member of the same name within this test.
    std::vector<std::string> shown;
    for (const auto& installed : Plugin::ModuleService::getInstalledPackageList(false)) {
        for (const std::wstring& file : installed.files) {
            shown.push_back(System::wideToUtf8(installed.name + L" " + file));
        }
    }
    // The two defects end differently: broken loses the empty entry 0 and keeps entry 1, while
    // garbled, with a letter for a number, is left out whole.
    EXPECT_EQ(shown, (std::vector<std::string>{"broken Script\\b.anm2", "fine Plugin\\a.vnx2"}));
    stop();
}

// Crafted members: only the good file lands, nothing outside the data folder changes.
TEST_F(ModuleInstallTest, CraftedPackagesInstallOnlyTheirGoodFiles)
{
    // The names try a parent folder, an absolute path, a drive, a step up with backslashes and a
    // variable; the sixth member is a link to the root folder.
    const fs::path crafted = package("crafted.vn2pkg.zip",
                                     {"../x=1", "/x/y=1", "C:\\x=1", "Plugin\\..\\x=1", "%AppData%\\x=1",
                                      "Plugin/link->/", "Plugin/good.vnx2=good"});
    Plugin::ModuleService& modules = start();
    modules.requestInstallPluginScriptFile({wide(crafted)});
    LogCapture log;
    stop();
    EXPECT_EQ(readText(data / "Plugin" / "good.vnx2"), "good");
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "Plugin" / "link")));
    // From the data folder, ../x would land here; the two lines below cover one folder higher and
    // the data folder itself.
    EXPECT_FALSE(fs::exists(install / "x"));
    EXPECT_FALSE(fs::exists(install.parent_path() / "x"));
    EXPECT_FALSE(fs::exists(data / "x"));
    // The link has an ordinary name and passes the listing, so it is refused only when copied.
    // That is why the record below still names it as entry 1.
    EXPECT_TRUE(log.contains("WARN|System::Zip::copyFile|refused : Plugin\\link"));
    EXPECT_EQ(readText(data / "Package" / "crafted.vn2pkg.ini"),
              "[package]\r\nname=crafted\r\ninformation=\r\nfile=crafted.vn2pkg.zip\r\nuninstallSubFolderFile=0\r\n"
              "[files]\r\n0=Plugin\\good.vnx2\r\n1=Plugin\\link\r\n");
}

// Uninstalling spares files of sub-folders other packages use, removes later files of
// its own sub-folders when asked to, a link as a link, and its record.
TEST_F(ModuleInstallTest, UninstallSparesSharedSubFoldersAndLinkTargets)
{
    // The entries are numbered 0, 1 and 3. Reading ends at the first missing number, so
    // skipped.anm2 does not belong to the package and must stay.
    writeText(data / "Package" / "own.ini",
              "[package]\r\nname=own\r\nfile=own.vn2pkg.zip\r\nuninstallSubFolderFile=1\r\n"
              "[files]\r\n0=Script\\own\\x.anm2\r\n1=Script\\shared\\s.anm2\r\n3=Script\\skipped.anm2\r\n");
    // Makes Script\shared a folder of two packages, so the later files in it are spared, while
    // those in Script\own may go.
    writeText(data / "Package" / "other.ini", "[package]\r\nname=other\r\n[files]\r\n0=Script\\shared\\t.anm2\r\n");
    for (const char* file : {"own/x.anm2", "own/later.txt", "shared/s.anm2", "shared/t.anm2", "shared/later.txt",
                             "skipped.anm2"}) {
        fs::create_directories((data / "Script" / file).parent_path());
        writeText(data / "Script" / file, "f");
    }
    writeText(outside / "target", "kept");
    fs::create_symlink(outside / "target", data / "Script" / "own" / "link");
    // A link to a whole folder: following it while listing or deleting would reach inner.txt
    // outside.
    fs::create_directory_symlink(outside, data / "Script" / "own" / "away");
    writeText(outside / "inner.txt", "kept");
    Plugin::ModuleService& modules = start();
    modules.requestUninstallPackages(nullptr, {wide(data / "Package" / "own.ini")});
    EXPECT_EQ(asked, std::vector<std::string>{"own|"});
    // The order in which a folder's files are found is not fixed, so the list is sorted before it
    // is compared.
    std::sort(listed.begin(), listed.end());
    // The folder link appears as one item, without inner.txt behind it. Of the shared folder only
    // the package's own s.anm2 is listed.
    EXPECT_EQ(listed, (std::vector<std::string>{"Script\\own\\away delete", "Script\\own\\later.txt delete",
                                                "Script\\own\\link delete", "Script\\own\\x.anm2 delete",
                                                "Script\\shared\\s.anm2 delete"}));
    EXPECT_EQ(restarts, 1);
    LogCapture log;
    stop();
    for (const char* gone : {"own/x.anm2", "own/later.txt", "shared/s.anm2"}) {
        EXPECT_FALSE(fs::exists(data / "Script" / gone)) << gone;
    }
    // symlink_status looks at the link itself and not at its target, which is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "Script" / "own" / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "Script" / "own" / "away")));
    for (const char* kept : {"shared/t.anm2", "shared/later.txt", "skipped.anm2"}) {
        EXPECT_TRUE(fs::exists(data / "Script" / kept)) << kept;
    }
    EXPECT_EQ(readText(outside / "target"), "kept");
    EXPECT_EQ(readText(outside / "inner.txt"), "kept");
    // The package's record goes with its files, so it is no longer listed as installed; the other
    // package's record stays.
    EXPECT_FALSE(fs::exists(data / "Package" / "own.ini"));
    EXPECT_TRUE(fs::exists(data / "Package" / "other.ini"));
    EXPECT_TRUE(log.contains("INFO|Plugin::ModuleService::executeUninstallPackage|uninstall : own.vn2pkg.zip"));
    EXPECT_TRUE(log.contains("INFO|Plugin::ModuleService::executeUninstallPackage|remove : Script\\own\\x.anm2"));
}

}  // namespace
