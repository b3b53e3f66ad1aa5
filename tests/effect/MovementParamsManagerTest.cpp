/*
 * Tests how movement parameter sets are loaded from files, saved, sorted and remembered. The
 * fixture builds an installation folder, records error boxes in a vector and creates the settings
 * store before the manager. Tests write files, call start() to load them and compare a text form
 * of the resulting list with the expected one. Settings must outlive the manager, so teardown and
 * restart() destroy the manager first. Saving is tested on its own and then through a reload,
 * including a save that fails halfway.
 */
#include "effect/movement/MovementParamsManager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "InstallFolder.h"
#include "core/FileName.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectHooks.h"

namespace {

namespace fs = std::filesystem;
using Effect::MovementParamsManager;

// The sets of a manager over a fresh installation folder with its settings store;
// error boxes are recorded.
class MovementParamsManagerTest : public testing::Test {
protected:
    using SettingsHolder = System::Singleton<Setting::SettingService>;

    // The folder and the error hook are in place before the settings store is built, and the
    // manager is left to start(), so a test can write its files first.
    void SetUp() override
    {
        install = TestSupport::makeInstallFolder({"system.conf", "style.conf", "effect.conf"});
        defaults = install / "data" / "Default";
        fs::create_directories(defaults);
        hooks->showError = [this](const std::wstring& text) { boxes.push_back(System::wideToUtf8(text)); };
        settings = std::make_unique<SettingsHolder>();
    }

    // The manager goes before the settings store it was created over. The file name variables are
    // static state and are reset so that the next test does not inherit this folder.
    void TearDown() override
    {
        manager.reset();
        settings.reset();
        System::FileName::resetVariableList();
    }

    // Replaces any earlier manager and loads explicitly, so the sets reflect the files present at
    // this call.
    MovementParamsManager& start()
    {
        manager = std::make_unique<MovementParamsManager>();
        manager->reloadMovementParams();
        return *manager;
    }

    // Imitates an exit and a new run: manager and store are both destroyed, so whatever the new
    // pair knows has come from disk.
    MovementParamsManager& restart()
    {
        manager.reset();
        settings.reset();
        settings = std::make_unique<SettingsHolder>();
        return start();
    }

    // "key=v,v" in list order, " built-in" for the sets of the installed file.
    std::vector<std::string> describeSets()
    {
        std::vector<std::string> sets;
        for (const auto* define : manager->getMovementParamsList()) {
            std::ostringstream out;
            out << System::wideToUtf8(define->getName()) << "=";
            for (std::size_t i = 0; i < define->values.size(); ++i) {
                // The default stream format keeps six significant digits and drops trailing zeros,
                // so -20.0 prints as -20 and 0.25 as 0.25.
                out << (i ? "," : "") << define->values[i];
            }
            out << (define->isBuiltIn ? " built-in" : "");
            sets.push_back(out.str());
        }
        return sets;
    }

    static void writeBytes(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string readBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path install, defaults;
    LogCapture log;
    // Declared before the hooks, whose showError handler pushes into it.
    std::vector<std::string> boxes;
    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    std::unique_ptr<SettingsHolder> settings;
    // Declared last and so destroyed first, which keeps the order of TearDown even if that did not
    // run.
    std::unique_ptr<MovementParamsManager> manager;
};

// Runs a table of file layouts through a fresh manager and compares the sets, the error boxes and
// the log for each.
TEST_F(MovementParamsManagerTest, FileSetsGiveKeysValuesAndBoxes)
{
    struct File {
        const char* name;  // "preset.params" is the installed file, every other one in "%Default%"
        std::string text;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<std::string> sets;
        std::vector<std::string> boxes;  // "{Default}" stands for the folder
    };
    // A file with one line is keyed by its stem and its own key is dropped; with more lines the
    // key is "key@stem". So mine.params gives "mine", while curves.params gives "a@curves" and
    // "b@curves". The installed file loads before the user files, and its sets win over a later
    // duplicate. A duplicate or an invalid key skips that line only, as "b@curves" and "c@cr"
    // show, but a bad number ends the file: "c@bad" is never registered while "a@bad" stays.
    const Case cases[] = {
        {"lines of a user file take its stem after an at-sign", {{"curves.params", "a=1\r\nb=2\r\n"}},
         {"a@curves=1", "b@curves=2"}, {}},
        {"a one-line file registers under its stem", {{"mine.params", "anything=0,0,0.25,0.25\r\n"}},
         {"mine=0,0,0.25,0.25"}, {}},
        {"the installed file registers bare names", {{"preset.params", "a=1\r\nb=2,3\r\n"}},
         {"a=1 built-in", "b=2,3 built-in"}, {}},
        {"LF, comments, lines without exactly one '=', an empty set",
         {{"mix.params", "; a=9\n\nx=1,-2.5\ny=b=c\nz\nempty=\n"}}, {"x@mix=1,-2.5", "empty@mix="}, {}},
        {"no files at all", {}, {}, {}},
        {"a key met twice keeps the first",
         {{"a@curves.params", "params=0,0,1,1\r\n"}, {"curves.params", "a=1\r\nb=2\r\n"}},
         {"a@curves=0,0,1,1", "b@curves=2"},
         {"Failed to register movement params. [a@curves]\n\nDuplicate params with the same key exist."}},
        {"an installed set is not overwritten", {{"preset.params", "a=1\r\nb=2\r\n"}, {"a.params", "x=9\r\n"}},
         {"a=1 built-in", "b=2 built-in"},
         {"Failed to register movement params. [a]\n\nDuplicate params with the same key exist."}},
        {"a bad number ends its own file only",
         {{"bad.params", "a=1\r\nb=1,x\r\nc=3\r\n"}, {"good.params", "g=5\r\nh=6\r\n"}},
         {"a@bad=1", "g@good=5", "h@good=6"},
         {"Failed to register movement params. [{Default}/bad.params]\n\ninvalid stod argument"}},
        // Only plain decimals are values: each of these ends its file like any other non-number.
        {"not a number", {{"nan.params", "a=1\r\nb=nan\r\n"}}, {"a@nan=1"},
         {"Failed to register movement params. [{Default}/nan.params]\n\ninvalid stod argument"}},
        {"an infinity", {{"inf.params", "a=1\r\nb=0,-inf\r\n"}}, {"a@inf=1"},
         {"Failed to register movement params. [{Default}/inf.params]\n\ninvalid stod argument"}},
        {"a hexadecimal number", {{"hex.params", "a=1\r\nb=0x10\r\n"}}, {"a@hex=1"},
         {"Failed to register movement params. [{Default}/hex.params]\n\ninvalid stod argument"}},
        {"spaces around plain decimals", {{"space.params", "a= 1.5 , -2e1\r\n"}}, {"space=1.5,-20"}, {}},
        {"a key the settings store could not keep", {{"cr.params", "a\rb=1\r\nc=2\r\n"}}, {"c@cr=2"},
         {"Failed to register movement params. [a\rb@cr]\n\nInvalid params key."}},
        {"files by name in UTF-16 code-unit order", {{"a.params", "p=2\r\n"}, {"B.params", "p=1\r\n"}},
         {"B=1", "a=2"}, {}},
    };
    for (const Case& c : cases) {
        // Folder and installed file are cleared first, so that no file of the previous case is
        // loaded.
        fs::remove_all(defaults);
        fs::create_directories(defaults);
        fs::remove(install / "preset.params");
        for (const File& file : c.files) {
            const std::string name = file.name;
            writeBytes(name == "preset.params" ? install / name : defaults / name, file.text);
        }
        // A store of its own, so that no order saved by an earlier case counts.
        settings.reset();
        // The file is deleted between closing the old store and opening the new one, so the new
        // store starts empty.
        fs::remove(install / "data" / "quelmo2.ini");
        settings = std::make_unique<SettingsHolder>();
        boxes.clear();
        start();
        EXPECT_EQ(describeSets(), c.sets) << c.what;
        std::vector<std::string> expected;
        // Copied by value because the table is const and the placeholder has to be replaced by
        // this run's folder.
        for (std::string box : c.boxes) {
            const std::size_t at = box.find("{Default}");
            if (at != std::string::npos) {
                // Nine is the length of "{Default}".
                box.replace(at, 9, defaults.string());
            }
            expected.push_back(box);
        }
        EXPECT_EQ(boxes, expected) << c.what;
        // A registered set logs its key exactly once; the key is the part of the description
        // before the first '='.
        for (const std::string& set : c.sets) {
            const std::string key = set.substr(0, set.find('='));
            EXPECT_EQ(log.count("INFO|Effect::MovementParamsManager::registerMovementParams|register movement params ["
                                + key + "]"),
                      1)
                << c.what;
        }
        // The manager must be gone before the next case replaces the settings store, and the log
        // is emptied so that the counts start at zero.
        manager.reset();
        log.lines.clear();
    }
}

TEST_F(MovementParamsManagerTest, AFileThatCannotBeReadIsReportedWithItsPath)
{
    start();
    // A directory with the right extension exists but cannot be read as a file. It is made after
    // start(), so that only the explicit call below meets it.
    fs::create_directories(defaults / "folder.params");
    manager->registerMovementParams((defaults / "folder.params").wstring(), false);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from position 0 is a prefix test; the reason after the blank line is left open.
    EXPECT_EQ(boxes[0].rfind("Failed to register movement params. [" + (defaults / "folder.params").string() + "]\n\n",
                             0),
              0u)
        << boxes[0];
    EXPECT_TRUE(manager->getMovementParamsList().empty());
}

// Saves go through the static writer, without the manager, which learns of the new files at the
// reload.
TEST_F(MovementParamsManagerTest, SavedSetsReadBackThroughAReload)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::string line;
        std::vector<double> readBack;
    };
    // Values are written with at most six decimals and no trailing zeros, so 0.1234567 reads back
    // as 0.123457 and 0.0000004 becomes 0. An empty list still writes its line and reads back as
    // an empty set.
    const Case cases[] = {
        {"quarter", {0.0, 0.0, 0.25, 0.25}, "params=0,0,0.25,0.25\r\n", {0.0, 0.0, 0.25, 0.25}},
        {"six", {0.1234567, -1.5, 100.0}, "params=0.123457,-1.5,100\r\n", {0.123457, -1.5, 100.0}},
        {"tiny", {0.0000004}, "params=0\r\n", {0.0}},
        {"empty", {}, "params=\r\n", {}},
    };
    start();
    for (const Case& c : cases) {
        const std::wstring path = L"%Default%/" + System::utf8ToWide(c.name) + L".params";
        Effect::MovementParamsDefine::saveMovementParamsFile(path, c.values);
        EXPECT_EQ(readBytes(defaults / (std::string(c.name) + ".params")), c.line) << c.name;
        EXPECT_TRUE(log.contains("INFO|Effect::MovementParamsDefine::saveMovementParamsFile|save movement params file : "
                                 + System::wideToUtf8(path)))
            << c.name;
    }
    manager->reloadMovementParams();
    for (const Case& c : cases) {
        const auto* define = manager->findMovementParams(System::utf8ToWide(c.name));
        ASSERT_NE(define, nullptr) << c.name;
        EXPECT_EQ(define->values, c.readBack) << c.name;
        EXPECT_EQ(define->isBuiltIn, 0) << c.name;
    }
    EXPECT_TRUE(boxes.empty());
}

// A save that breaks off must throw, leave the previous content intact and leave no extra file
// behind.
TEST_F(MovementParamsManagerTest, AFailedSaveRaisesAndKeepsTheOldFile)
{
    const fs::path target = defaults / "keep.params";
    writeBytes(target, "params=1,2,3,4\r\n");
    // 200 values of eight characters with their commas make about 1800 bytes, far over the limit
    // of 100 set below.
    std::vector<double> many(200, 0.123456);
    // The limit applies to a whole process and its hard part cannot normally be raised again, so
    // it is set in a child. The child returns 0 only if the save threw.
    const int code = TestSupport::runChild([&] {
        // Without this the signal would end the child at the limit; ignored, it lets the write
        // fail with an error.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            Effect::MovementParamsDefine::saveMovementParamsFile(target.wstring(), many);
        } catch (const std::exception&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(target), "params=1,2,3,4\r\n");
    // One entry in the folder means that no partial or temporary file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(defaults), fs::directory_iterator()), 1);
    try {
        Effect::MovementParamsDefine::saveMovementParamsFile((defaults / "missing" / "x.params").wstring(), many);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("failed to open file.", 0), 0u) << e.what();
    }
}

// Order, label and hide are set on the sets in memory and must come back after a reload and after
// a restart.
TEST_F(MovementParamsManagerTest, MenuSettingsSortAndSurviveReloadAndExit)
{
    writeBytes(defaults / "set.params", "p=1\r\nq=2\r\nr=3\r\n");
    start();
    EXPECT_EQ(describeSets(), (std::vector<std::string>{"p@set=1", "q@set=2", "r@set=3"}));
    // An order of -5 puts r ahead of p and q, which keep their places relative to each other.
    manager->findMovementParams(L"r@set")->order = -5;
    manager->findMovementParams(L"r@set")->label = L"Ease";
    manager->findMovementParams(L"p@set")->label = L"Bounce";
    manager->findMovementParams(L"q@set")->label = L"Ease";
    manager->findMovementParams(L"q@set")->hide = 1;
    // Labels follow the sorted sets and appear once: Ease from r, Bounce from p, and q's second
    // Ease adds nothing. The hidden q still appears in the list. Sets are looked up anew in each
    // call, because restart() destroys the manager the earlier pointers came from.
    const auto check = [&](const char* when) {
        EXPECT_EQ(describeSets(), (std::vector<std::string>{"r@set=3", "p@set=1", "q@set=2"})) << when;
        EXPECT_EQ(manager->getMovementParamsLabelList(), (std::vector<std::wstring>{L"Ease", L"Bounce"})) << when;
        EXPECT_EQ(manager->findMovementParams(L"q@set")->hide, 1) << when;
        EXPECT_EQ(manager->findMovementParams(L"p@set")->hide, 0) << when;
    };
    check("as set");
    manager->reloadMovementParams();
    check("after a reload");
    restart();
    check("after an exit");
    EXPECT_EQ(manager->findMovementParams(L"missing"), nullptr);
}

}  // namespace
