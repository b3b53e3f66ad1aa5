/*
 * Opens dialogs from the settings menu and answers them through a dialog driver, which runs while
 * the dialog is open and must press a button for the call to return. One part compares menu
 * captions, shortcut entries and dialog titles; the other checks which effects the effect menu
 * dialog lists and how accepting it renumbers them.
 */
#include "command/SettingMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ListViewInput.h"
#include "MenuFixture.h"
#include "dialog/EffectMenuDialog.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/CatalogFixture.h"

#include <QDialog>

namespace {

using SettingMenuDialogsTest = MenuFixture;

// The first six entries open their dialogs titled with their captions, each a shortcut command without a key.
TEST_F(SettingMenuDialogsTest, DialogEntriesComeFirstAndOpenTheirDialogs)
{
    // The order matters twice: index i is the expected menu position, and the whole list is later
    // compared with the titles in the order the dialogs opened.
    const std::vector<std::wstring> captions{L"ショートカットキーの設定",     L"オブジェクト追加メニューの設定",
                                             L"トラックバー移動メニューの設定", L"時間制御メニューの設定",
                                             L"プリセット色メニューの設定",     L"フォントメニューの設定"};
    Menu::SettingMenu menu;
    menu.createMenu();
    Window::WindowMenu& settings = top(3);
    std::vector<std::wstring> titles;
    // Records the title and closes the dialog at once, so the loop can go on to the next entry.
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        titles.push_back(window.windowTitle().toStdWString());
        Platform::Ui::pressDialogCommand(window, 2);
    });
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const int position = static_cast<int>(i);
        EXPECT_EQ(Platform::Ui::positionText(settings.menu, position), captions[i]);
        const auto& entries = shortcuts().getEntries();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Window::Shortcut& shortcut) {
            // The shortcut's registered name is the caption with a fixed prefix, so the menu text
            // alone would not find it.
            return shortcut.name == L"設定:" + captions[i];
        });
        ASSERT_NE(entry, entries.end()) << i;
        EXPECT_EQ(entry->defaultCode, 0);
        EXPECT_TRUE(windows().runCommand(Platform::Ui::positionCommand(settings.menu, position)));
    }
    // The driver refers to a local list and must not stay installed after the test.
    Platform::Ui::setDialogDriver({});
    EXPECT_EQ(titles, captions);
}

class EffectMenuDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
    // The dialogs' font comes from the shipped style.
    void SetUp() override
    {
        // Needs the QV_BINARY_DIR environment variable. The copy has to come before the load, and
        // overwriting is allowed because the catalogue may already have a style file.
        std::filesystem::copy_file(std::filesystem::path(std::getenv("QV_BINARY_DIR")) / "bin" / "style.conf",
                                   catalog.root / "style.conf", std::filesystem::copy_options::overwrite_existing);
        System::Singleton<Setting::SettingService>::getInstance()->style.loadFile(L"%AppInstall%/style.conf", true);
    }
    // Removes the driver even when a failed assertion leaves the test early, since it refers to
    // the test's local variables.
    void TearDown() override { Platform::Ui::setDialogDriver({}); }

    Fixture::Catalog catalog;
};

// The registered effects in menu order, without the ones the program keeps out of every
// menu; OK numbers the listed ones from 0 and leaves the others' orders alone.
TEST_F(EffectMenuDialogTest, ListsEffectsByOrderAndRenumbersThem)
{
    // A separate list of pointers: sorting it leaves the service's own order alone, while changes
    // to an element reach the registered effect.
    std::vector<Effect::EffectMenuDefine*> defines = catalog.service->getEffectList();
    // With three or more effects, the hidden second one and the last one are different, and
    // another listed one remains.
    ASSERT_GE(defines.size(), 3u);
    auto& kept = static_cast<Effect::EffectDefine&>(*defines[1]);
    kept.hiddenFromMenus = true;
    // A recognisable number that renumbering from 0 would overwrite if it touched hidden effects.
    kept.order = 12345;
    // The last one first.
    defines.back()->order = -7;
    // The stable sort keeps effects of equal order in their registered sequence, which the
    // dialog's list is expected to share.
    std::stable_sort(defines.begin(), defines.end(), [](const auto* a, const auto* b) { return a->order < b->order; });
    std::vector<std::wstring> expected;
    for (auto* define : defines) {
        if (!define->isHiddenFromMenus()) {
            expected.push_back(define->getDisplayName());
        }
    }
    std::vector<std::wstring> shown;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // The lines are read before the button is pressed, while the list still exists.
        for (int line = 0; line < TestSupport::listLineCount(window); ++line) {
            shown.push_back(TestSupport::listCellText(window, line, 0));
        }
        Platform::Ui::pressDialogCommand(window, 6);
    });
    Dialog::EffectMenuDialog dialog(L"オブジェクト追加メニューの設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(kept.order, 12345);
    std::int32_t next = 0;
    for (auto* define : defines) {
        if (!define->isHiddenFromMenus()) {
            // The counter advances for listed effects only, so a hidden one between two others
            // leaves no gap in the numbers.
            EXPECT_EQ(define->order, next++);
        }
    }
}

}  // namespace
