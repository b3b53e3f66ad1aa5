/*
 * Checks the menu at bar position 4: its entries, the addresses it hands to the desktop, its list
 * dialogs and its version box. A test builds the menu, looks up a command id by caption and runs
 * it through windows(). The outcome is caught by one of three callbacks: a sink for opened
 * addresses, a driver that reads and closes list dialogs, and a sink for message boxes. The
 * fixture's destructor clears all three, since they would otherwise reach into a finished test.
 */
#include "command/EtcMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ListViewInput.h"
#include "MenuFixture.h"
#include "core/FileName.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "effect/EffectService.h"
#include "platform/os/PosixFile.h"
#include "platform/shell/OpenUrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "plugin/InputService.h"
#include "plugin/PluginHooks.h"
#include "plugin/TestModules.h"

#include <QDialog>

namespace {

namespace fs = std::filesystem;

class EtcMenuTest : public MenuFixture {
protected:
    EtcMenuTest()
    {
        // Notes the address in place of opening it, and returns true so the command sees a
        // successful opening.
        Platform::Shell::setOpenUrlSink([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~EtcMenuTest() override
    {
        Platform::Shell::setOpenUrlSink({});
        Platform::Ui::setDialogDriver({});
        Platform::Ui::setMessageBoxSink({});
    }

    // The command of the entry with that caption, searched through the sub-menus.
    std::int32_t commandOf(const Platform::Ui::MenuHandle& menu, const std::wstring& caption)
    {
        // Goes depth first and returns the first match. A result of 0 means not found, so a
        // sub-menu without the caption lets the search go on with the next entry. An entry that
        // has a sub-menu is never compared itself.
        for (int i = 0; i < Platform::Ui::itemCount(menu); ++i) {
            if (const auto sub = Platform::Ui::subMenuAt(menu, i); sub.isAlive()) {
                if (const std::int32_t id = commandOf(sub, caption)) {
                    return id;
                }
            } else if (Platform::Ui::positionText(menu, i) == caption) {
                return Platform::Ui::positionCommand(menu, i);
            }
        }
        return 0;
    }

    // Each line of the list dialog the command opens, its cells joined with "|".
    std::vector<std::wstring> listedRows(const std::wstring& caption, std::wstring* title = nullptr)
    {
        std::vector<std::wstring> rows;
        // The driver runs while the command below is still showing its dialog, so rows is filled
        // by the time runCommand returns.
        Platform::Ui::setDialogDriver([&](QDialog& dialog) {
            if (title != nullptr) {
                *title = dialog.windowTitle().toStdWString();
            }
            for (int line = 0; line < TestSupport::listLineCount(dialog); ++line) {
                std::wstring row;
                // Four cells are read whatever the list holds. A three-column list therefore ends
                // each row with "|" and an empty cell, as in "calc.mod2|sums|スクリプトモジュール|".
                for (int column = 0; column < 4; ++column) {
                    row += (column > 0 ? L"|" : L"") + TestSupport::listCellText(dialog, line, column);
                }
                rows.push_back(row);
            }
            // Closes the dialog, so that the command can come to its end.
            Platform::Ui::pressDialogCommand(dialog, 2);
        });
        // The menu must have been created before this call, because the id is looked up in the
        // bar.
        EXPECT_TRUE(windows().runCommand(commandOf(top(4).menu, caption)));
        // The driver refers to rows and title, which are gone after the return.
        Platform::Ui::setDialogDriver({});
        return rows;
    }

    std::vector<std::string> opened;
};

TEST_F(EtcMenuTest, ItemsInOrderWithoutShortcuts)
{
    Menu::EtcMenu menu;
    menu.createMenu();
    const auto bar = top(4).menu;
    EXPECT_EQ(menuCaptions(bar), (std::vector<std::wstring>{L"プラグイン情報", L"スクリプト情報", L"パッケージ情報", L"-",
                                                L"アプリケーションデータ", L"ウェブサイト", L"-", L"バージョン情報"}));
    // Positions count separators too: the one after the three information entries is 3, so the
    // sub-menus sit at 4 and 5.
    EXPECT_EQ(Platform::Ui::itemCount(Platform::Ui::subMenuAt(bar, 4)), 11);
    EXPECT_EQ(Platform::Ui::itemCount(Platform::Ui::subMenuAt(bar, 5)), 1);
    EXPECT_TRUE(shortcuts().getEntries().empty());
}

// Each folder goes to the desktop as the file address of its expanded path, the web entry as
// its fixed https address; nothing else is run.
TEST_F(EtcMenuTest, FoldersAndTheWebPageOpenAsAddresses)
{
    Menu::EtcMenu menu;
    menu.createMenu();
    std::vector<std::string> expected;
    // The commands run in the order of the folder list, so the recorded addresses can be compared
    // with expected as a whole.
    for (const auto& entry : Menu::EtcMenu::getDataFolders()) {
        EXPECT_TRUE(windows().runCommand(commandOf(top(4).menu, entry.caption))) << System::wideToUtf8(entry.caption);
        const std::string folder =
            Platform::Os::toFileSystemPath(System::FileName::expandedPath(entry.folder)).string();
        ASSERT_EQ(folder.front(), '/');
        expected.push_back("file://" + folder);
    }
    EXPECT_EQ(opened, expected);
    // Index 9 is the tenth folder. The slash after Log shows that the address keeps the folder's
    // closing slash.
    EXPECT_NE(expected[9].find("/Log/"), std::string::npos);
    // Emptied so that the next comparison sees the web entry's address alone.
    opened.clear();
    EXPECT_TRUE(windows().runCommand(commandOf(top(4).menu, Menu::EtcMenu::kWebCaption)));
    EXPECT_EQ(opened, std::vector<std::string>{"https://quelmo-vantor2.example.org/"});
    // Blanks and commas stay one path, percent-encoded where an address needs it.
    EXPECT_EQ(Platform::Shell::fileUrl("/tmp/a b,c/"), "file:///tmp/a%20b,c/");
}

// The kind column shows the module type's label through the language table.
TEST_F(EtcMenuTest, ModuleRowsCarryTranslatedKinds)
{
    const fs::path languages = Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Language%"));
    fs::create_directories(languages);
    std::ofstream(languages / "Test.vnl2", std::ios::binary)
        << "[Menu]\r\n入力プラグイン=Input plug-in\r\nスクリプトモジュール=Script module\r\n";
    // Names the language by the stem of the file written above. The file and this setting are both
    // in place before the service is created on the next line.
    Setting::getUserSettingStore()->getValue("Translate", "Language").text = "Test";
    System::Singleton<Translate::TranslateService> translate;
    // Without an active table the labels would stay Japanese and the rows below could not match.
    ASSERT_TRUE(Translate::TranslateService::isActive());
    // The last field is the module type that selects the label. Types 6 and 5 have labels listed
    // in the test table and come out in English. Type 9 has a label the table lacks, so it stays
    // as it is. Type 0 has no label and leaves the cell empty.
    const std::vector<Effect::ModuleInfo> modules = {
        {L"reader", L"reads", L"", L"", 6},
        {L"lua", L"binds", L"", L"", 5},
        {L"tool", L"helps", L"", L"", 9},
        {L"odd", L"", L"", L"", 0},
    };
    EXPECT_EQ(Menu::EtcMenu::moduleRows(modules),
              (std::vector<std::vector<std::wstring>>{{L"reader", L"reads", L"Input plug-in"},
                                                       {L"lua", L"binds", L"Script module"},
                                                       {L"tool", L"helps", L"汎用プラグイン"},
                                                       {L"odd", L"", L""}}));
}

// The plug-in list: input plug-ins before the script modules; the script list comes from the
// effect service and is empty without scripts.
TEST_F(EtcMenuTest, PluginListInServiceOrder)
{
    System::Singleton<Plugin::InputService> input;
    ASSERT_NE(input.getInstance()->registerPlugin(TestModules::path("testinput", ".vni2")), nullptr);
    System::ScopedHooks<Plugin::PluginHooks> hooks(Plugin::pluginHooks());
    // Supplies one script module directly, so that none has to be loaded for the list.
    Plugin::pluginHooks().getScriptModuleInfoList = [] {
        return std::vector<Effect::ModuleInfo>{{L"calc.mod2", L"sums", L"", L"", 5}};
    };
    Menu::EtcMenu menu;
    menu.createMenu();
    std::wstring title;
    // The registered input plug-in comes first, then the module from the hook. Its type 5 gives
    // the kind in the third cell.
    EXPECT_EQ(listedRows(L"プラグイン情報", &title),
              (std::vector<std::wstring>{L"Test Input|Test Input 1.0|入力プラグイン|",
                                         L"calc.mod2|sums|スクリプトモジュール|"}));
    EXPECT_EQ(title, L"プラグイン情報");
    EXPECT_TRUE(listedRows(L"スクリプト情報").empty());
}

// Installed packages: name, information, file and the record's date; records without files are left out.
TEST_F(EtcMenuTest, PackageListShowsTheRecords)
{
    const fs::path packages = Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Package%"));
    fs::create_directories(packages);
    // The doubled backslash in the last entry makes it Script\t.anm2 in the file, not a tab.
    std::ofstream(packages / "tools.ini", std::ios::binary)
        << "[package]\r\nname=tools\r\ninformation=helpers\r\nfile=tools.vn2pkg.zip\r\n[files]\r\n0=Script\\t.anm2\r\n";
    // This record has no [files] section, so it must not add a second row.
    std::ofstream(packages / "empty.ini", std::ios::binary) << "[package]\r\nname=empty\r\n";
    fs::last_write_time(packages / "tools.ini", fs::file_time_type::clock::now());
    Menu::EtcMenu menu;
    menu.createMenu();
    const std::vector<std::wstring> rows = listedRows(L"パッケージ情報");
    // Stops the test here on any other count, since rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u);
    // The date depends on when the test runs, so only the text before it is compared, as a prefix.
    EXPECT_EQ(rows[0].rfind(L"tools|helpers|tools.vn2pkg.zip|", 0), 0u) << System::wideToUtf8(rows[0]);
    // "YYYY/MM/DD hh:mm:ss"
    EXPECT_EQ(rows[0].size(), std::wstring(L"tools|helpers|tools.vn2pkg.zip|").size() + 19);
}

TEST_F(EtcMenuTest, VersionBoxNamesProductVersionAndAuthor)
{
    std::vector<Platform::Ui::MessageBoxRequest> shown;
    // The request is copied, so it can be examined after the box has been answered.
    Platform::Ui::setMessageBoxSink([&shown](const Platform::Ui::MessageBoxRequest& request) {
        shown.push_back(request);
        return Platform::Ui::kResultOk;
    });
    Menu::EtcMenu menu;
    menu.createMenu();
    EXPECT_TRUE(windows().runCommand(commandOf(top(4).menu, L"バージョン情報")));
    // One box and no more; shown[0] is valid from here on.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Quelmo Vantor2");
    EXPECT_EQ(shown[0].icon, Platform::Ui::MessageBoxIcon::Information);
    EXPECT_EQ(shown[0].buttons, Platform::Ui::MessageBoxButtons::Ok);
    // Each part is searched for by itself, which leaves the wording and layout around it free to
    // change.
    for (const wchar_t* part : {L"Quelmo Vantor2", L"2.0.0", L"Quelmo Vantor2 project"}) {
        EXPECT_NE(shown[0].text.find(part), std::wstring::npos) << System::wideToUtf8(shown[0].text);
    }
}

}  // namespace
