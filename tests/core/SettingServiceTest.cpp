/*
 * Runs the settings service against real files: an installed and a user's style.conf, system.conf
 * and the user store quelmo2.ini. The fixture gives each test its own folders, desktop facts and
 * log handler. start() builds the service, which reads the files, so a test writes them
 * beforehand; stop() destroys it, which normally writes the store. A reference from start() is
 * dead after stop(), and the values in Setting::Metric are shared by all tests.
 */
#include "core/SettingService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "platform/ui/GuiApplication.h"
#include "FileText.h"

namespace {

using TestSupport::readText;
using TestSupport::writeText;

namespace fs = std::filesystem;
using Holder = System::Singleton<Setting::SettingService>;

// The base that the tests build on. ExplorerHeaderHeight can't be left out: without it in either
// style.conf the service fails to start.
const char* const kInstalledStyle =
    "[Layout]\r\nFooterHeight=24\r\nSettingItemHeight=22\r\nExplorerHeaderHeight=26\r\nListItemHeight=20\r\n"
    "[Font]\r\nControl=12\r\n";

// An installation folder with a "data" folder beside the program, so that
// %AppInstall% and %AppData% are both inside the test's own folder.
class SettingServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Numbers the folders settings0, settings1 and so on within one process, so files left by
        // one test don't reach the next.
        static int counter = 0;
        const char* tmp = std::getenv("QV_TEST_TMP");
        root = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / ("settings" + std::to_string(counter++));
        install = root / "install";
        data = install / "data";
        fs::create_directories(data);
        // Has to come before the service starts, because its file paths are expanded from these
        // variables.
        System::FileName::resetVariableList(install.wstring());
        writeText(install / "style.conf", kInstalledStyle);
        Platform::Ui::DesktopFacts facts;
        // 144 dpi is 1.5 times the usual 96, the factor the high DPI test expects.
        facts.dpi = 144;
        Platform::Ui::setDesktopFactsOverride(facts);
        // The handler holds this fixture's address, so TearDown() must replace it before the
        // fixture is gone.
        System::Log::handler = [this](const System::Log::Type* type, const char*, const char* message) {
            if (type == &System::Log::WARN) {
                warnings.push_back(message);
            }
        };
    }

    void TearDown() override
    {
        // The service goes first: its end can still write the store and log, and for that the
        // folders and the handler of this test must be in place.
        holder.reset();
        System::Log::handler = System::Log::discardLine;
        Platform::Ui::setDesktopFactsOverride(std::nullopt);
        System::FileName::resetVariableList();
    }

    // Call stop() before starting again: make_unique builds the new Holder before the assignment
    // releases the old one, so two would exist for a moment.
    Setting::SettingService& start()
    {
        holder = std::make_unique<Holder>();
        return *Holder::getInstance();
    }

    void stop() { holder.reset(); }

    // Returns the message of a failed start, or an empty text if the service came up. After a
    // failure holder stays empty, because make_unique threw before the assignment.
    std::string startError()
    {
        try {
            start();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    fs::path root, install, data;
    std::unique_ptr<Holder> holder;
    std::vector<std::string> warnings;
};

TEST_F(SettingServiceTest, UserFileWinsAndInstalledFileSuppliesTheRest)
{
    // Only FooterHeight is in both files, so 30 rather than 24 shows which one wins, key by key
    // and not file by file.
    writeText(data / "style.conf", "[Layout]\nFooterHeight=30\n[Font]\nDefaultFamily=Noto Sans CJK JP\n");
    writeText(install / "system.conf", "[Config]\nPixelFormat=10\n");
    auto& settings = start();
    EXPECT_EQ(Setting::Metric::footerHeight, 30);
    EXPECT_EQ(Setting::Metric::settingItemHeight, 22);
    EXPECT_EQ(Setting::Metric::settingRowHeight, 24);
    EXPECT_EQ(Setting::Metric::explorerHeaderHeight, 26);
    EXPECT_EQ(Setting::Metric::listItemHeight, 20);
    // Neither style file sets a separator or scroll bar size, so 5 and 20 come from the program
    // itself.
    EXPECT_EQ(Setting::Metric::windowSeparatorSize, 5);
    EXPECT_EQ(Setting::Metric::scrollBarSize, 20);
    EXPECT_EQ(Setting::Metric::titleHeaderHeight, 22);
    EXPECT_EQ(Setting::Metric::defaultFamily, L"Noto Sans CJK JP");
    EXPECT_EQ(settings.layout.getValue("FooterHeight").text, "30");
    EXPECT_EQ(settings.font.getValue("Control").text, "12");
    EXPECT_EQ(settings.system.config.getValue("PixelFormat").toInt(10), 10);
    // toInt() without a fallback throws for a key that no file has.
    EXPECT_THROW(settings.system.config.getValue("ShadowBufferSize").toInt(), std::runtime_error);
    // The nine are the metrics compared above; registering another one in the program changes this
    // count.
    EXPECT_EQ(Setting::styleMetricCount(), 9u);
    // The facts say 144 dpi, but the scale stays 1 until HighDpiMode is switched on.
    EXPECT_EQ(settings.system.dpiScale, 1.0f);
}

TEST_F(SettingServiceTest, RequiredKeyMissingFailsConstructionAndReleasesTheStore)
{
    // Replaces the installed file, and there is no user file here to supply the missing
    // ExplorerHeaderHeight.
    writeText(install / "style.conf", "[Layout]\nSettingItemHeight=22\nListItemHeight=20\n");
    const std::string error = startError();
    // rfind with position 0 can only match at the very start, so this is a test for a prefix.
    EXPECT_EQ(error.rfind("ini file parameter invalid format(int) or undefined.", 0), 0u) << error;
    EXPECT_NE(error.find("section=Layout key=ExplorerHeaderHeight"), std::string::npos) << error;
    // The destructor of an object whose constructor threw doesn't run, so the failed start itself
    // has to leave both pointers null.
    EXPECT_EQ(Setting::getUserSettingStore(), nullptr);
    EXPECT_EQ(Holder::getInstance(), nullptr);
}

TEST_F(SettingServiceTest, BadValueNamesFileLineSectionAndKey)
{
    std::string text = "[Layout]\n";
    for (int line = 2; line < 12; ++line) {
        text += "Filler" + std::to_string(line) + "=1\n";
    }
    text += "FooterHeight=abc\n";
    writeText(data / "style.conf", text);
    const std::string error = startError();
    const std::string note = "file=" + (data / "style.conf").string() + "(line 12) section=Layout key=FooterHeight";
    EXPECT_EQ(error, "ini file parameter invalid format(int).\n\n[Note]\n" + note
                         + "\n\n[Place]\nSystem::IniFile::VALUE::toInt()");
}

TEST_F(SettingServiceTest, HighDpiModeScalesLayoutAndFonts)
{
    writeText(data / "quelmo2.ini", "[Direct3D]\r\nHighDpiMode=1\r\n");
    writeText(data / "style.conf",
              "[Layout]\nFooterHeight=24\nOne=1\nMenu=大,44\nLeading=1x,30\n[Font]\nLog=9,Family,bold\n"
              "Half=9.5\nZero=0\nName=Family\n");
    auto& settings = start();
    EXPECT_EQ(settings.system.dpiScale, 1.5f);
    // 24 * 1.5 = 36.
    EXPECT_EQ(Setting::Metric::footerHeight, 36);
    // 1 * 1.5 = 1.5 is rounded to 2.
    EXPECT_EQ(settings.layout.getValue("One").text, "2");
    // A layout value that doesn't begin with a number is left as it is, even though a number
    // follows the comma.
    EXPECT_EQ(settings.layout.getValue("Menu").text, "大,44");
    // Only the leading 1 of "1x,30" is read and scaled to 1.5, so 2; the rest of the text is
    // dropped.
    EXPECT_EQ(settings.layout.getValue("Leading").text, "2");
    // Values from the installed file are scaled as well: 22 * 1.5 = 33.
    EXPECT_EQ(settings.layout.getValue("SettingItemHeight").text, "33");
    // 9 * 1.5 = 13.5 becomes 14. The family stays, but a third part such as bold is lost when a
    // font is scaled.
    EXPECT_EQ(settings.font.getValue("Log").text, "14,Family");
    EXPECT_EQ(settings.font.getValue("Half").text, "14");
    // A scaled font size doesn't go below 1.
    EXPECT_EQ(settings.font.getValue("Zero").text, "1");
    EXPECT_EQ(settings.font.getValue("Name").text, "Family");
}

TEST_F(SettingServiceTest, WithoutHighDpiModeNothingIsScaled)
{
    // The same font line as in the scaled test; here it must keep its third part, because the text
    // isn't rewritten at all.
    writeText(data / "style.conf", "[Font]\nLog=9,Family,bold\n");
    auto& settings = start();
    EXPECT_EQ(settings.system.dpiScale, 1.0f);
    EXPECT_EQ(Setting::Metric::footerHeight, 24);
    EXPECT_EQ(settings.font.getValue("Log").text, "9,Family,bold");
}

TEST_F(SettingServiceTest, StoreIsWrittenAtExitAndKeptByTheNextRun)
{
    const fs::path store = data / "quelmo2.ini";
    auto& settings = start();
    // No store exists yet, so these are the built-in defaults.
    EXPECT_EQ(settings.projectWidth, 1920);
    EXPECT_EQ(settings.gridX, L"16,-16");
    EXPECT_EQ(settings.tempoBeatPerMinute, 120.0f);
    // The store can be reached only while the service lives; after stop() the pointer must be null
    // again.
    EXPECT_NE(Setting::getUserSettingStore(), nullptr);
    stop();
    EXPECT_EQ(Setting::getUserSettingStore(), nullptr);

    // Reads the file with a separate IniFile, so the checks see what is on disk and not what the
    // service held in memory.
    System::IniFile first;
    ASSERT_EQ(first.loadFile(store.wstring()), System::IniFile::LoadResult::Read);
    const auto edit = first.getSection("Edit");
    EXPECT_EQ(edit.map().size(), 17u);
    EXPECT_EQ(edit.findValue("ProjectWidth").text, "1920");
    // Fractions are written with six decimals, so 120 becomes 120.000000.
    EXPECT_EQ(edit.findValue("TempoBeatPerMinute").text, "120.000000");
    EXPECT_EQ(edit.findValue("GridX").text, "16,-16");
    EXPECT_EQ(edit.findValue("DragAutoScrollRatio").text, "50");

    // The user's own change and a section of another owner survive the next run.
    writeText(store, readText(store) + "[Other]\r\nKey=kept\r\n");
    {
        // The edit has to fall between two runs: a running service would write its own
        // ProjectWidth over it at its end.
        System::IniFile edited;
        edited.loadFile(store.wstring());
        edited.getValue("Edit", "ProjectWidth").text = "1280";
        edited.saveFile(store.wstring());
    }
    auto& again = start();
    EXPECT_EQ(again.projectWidth, 1280);
    stop();
    System::IniFile second;
    second.loadFile(store.wstring());
    EXPECT_EQ(second.getSection("Edit").findValue("ProjectWidth").text, "1280");
    EXPECT_EQ(second.getSection("Other").findValue("Key").text, "kept");
}

TEST_F(SettingServiceTest, UnreadableStoreIsKeptAndNamed)
{
    // Tests run as root, so a folder stands in for a file that cannot be read.
    const fs::path store = data / "quelmo2.ini";
    // The inner folder makes the store a directory that is not empty, which can't be read as a
    // file, nor removed or replaced by a plain remove or rename.
    fs::create_directories(store / "inside");
    auto& settings = start();
    // The path of a store that couldn't be read is remembered here, and stop() then leaves that
    // store alone instead of writing defaults over it.
    EXPECT_EQ(settings.system.keptStorePath, store.wstring());
    stop();
    EXPECT_TRUE(fs::is_directory(store / "inside"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(store.string()), std::string::npos) << warnings[0];
}

TEST_F(SettingServiceTest, StoreOverTheSizeLimitIsKeptUnreadAndUnchanged)
{
    const fs::path store = data / "quelmo2.ini";
    writeText(store, "[Edit]\r\nProjectWidth=1280\r\n");
    // Sparse: the size costs no disk, and reading it whole would cost the memory.
    const auto size = Setting::SettingService::System::kUserStoreByteLimit + 1;
    // Grows the file to one byte over the limit and keeps the text at its front, so a service that
    // read it after all would report 1280 and not 1920.
    fs::resize_file(store, size);
    auto& settings = start();
    EXPECT_EQ(settings.system.keptStorePath, store.wstring());
    EXPECT_EQ(settings.projectWidth, 1920);  // nothing of it was read
    stop();
    EXPECT_EQ(fs::file_size(store), size);
    // 27 is the length of the original text: 8 characters for the heading line and 19 for the
    // value line, line ends included.
    EXPECT_EQ(readText(store).substr(0, 27), "[Edit]\r\nProjectWidth=1280\r\n");
    ASSERT_EQ(warnings.size(), 2u);  // the reader's and the service's
    EXPECT_NE(warnings[1].find(store.string()), std::string::npos) << warnings[1];
}

TEST_F(SettingServiceTest, StoreIsSavedOnRequestOnceAndAFailureIsAnError)
{
    const fs::path store = data / "quelmo2.ini";
    std::vector<std::string> errors;
    // Takes the place of the fixture's handler and refers to the local errors, so the service must
    // be stopped before this test returns.
    System::Log::handler = [&](const System::Log::Type* type, const char* source, const char* message) {
        // Log types are told apart by address. The source is compared too, so errors from
        // elsewhere aren't counted.
        if (type == &System::Log::ERROR && std::string(source) == "Setting::SettingService::saveUserStore") {
            errors.push_back(message);
        }
    };
    auto& settings = start();
    settings.projectWidth = 1600;
    settings.saveUserStore();
    EXPECT_EQ(readText(store).find("ProjectWidth=1600\r\n") != std::string::npos, true);
    EXPECT_TRUE(errors.empty());

    // Saved already: the end of the service writes no second time.
    fs::remove(store);
    stop();
    EXPECT_FALSE(fs::exists(store));

    // A store that cannot be written is reported once, as an error, and not retried at the end.
    auto& again = start();
    again.projectWidth = 1700;
    // Without its folder the store can't be written. Taking away permissions would not do, since
    // root ignores them.
    fs::remove_all(data);
    again.saveUserStore();
    stop();
    // One error from two chances to write: saveUserStore() reports the failure and stop() doesn't
    // try again.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(store.string()), std::string::npos) << errors[0];
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(SettingServiceTest, MachineAndDesktopFacts)
{
    Platform::Ui::DesktopFacts facts;
    facts.keyboardRepeat = 33;
    facts.caretBlinkTime = 265;
    facts.dragWidth = 1;
    facts.dragHeight = 0;
    facts.doubleClickTime = 400;
    facts.screenWidth = 1;
    facts.screenHeight = 900;
    // Replaces the facts from SetUp() before the service starts, as it takes them over while it is
    // built.
    Platform::Ui::setDesktopFactsOverride(facts);
    auto& settings = start();
    const auto& s = settings.system;
    // keyboardDelay is not set above, so 500 is the default.
    EXPECT_EQ(s.keyboardDelay, 500);
    EXPECT_EQ(s.keyboardRepeat, 33);
    EXPECT_EQ(s.caretBlinkTime, 265);
    EXPECT_EQ(s.dragWidth, 1);
    // A drag distance of 0 is raised to 1, while the width of 1 is taken as it is.
    EXPECT_EQ(s.dragHeight, 1);
    EXPECT_EQ(s.doubleClickTime, 400);
    EXPECT_EQ(s.screenWidth, 1);
    EXPECT_EQ(s.screenHeight, 900);
    // The counter runs at 10^9 ticks a second, so one tick is a nanosecond.
    EXPECT_EQ(s.counterFrequency, 1000000000);
    EXPECT_GT(s.startCounter, 0);
    EXPECT_GT(s.memoryMB, 0);
#if defined(__x86_64__)
    EXPECT_FALSE(s.cpuName.empty());
#endif
}

TEST_F(SettingServiceTest, LaterRegistrationRunsAtOnce)
{
    start();
    // static, so the variable handed to the registration still exists after the test returns. It
    // starts at -1 to show that the function really ran.
    static int metric = -1;
    // The service is already running, so its start can't fill this metric any more; the
    // registration has to call the function itself.
    Setting::registerStyleMetric(metric, [](Setting::SettingService& s) { return s.layout.getValue("FooterHeight").toInt(); });
    EXPECT_EQ(metric, 24);
}

}  // namespace
