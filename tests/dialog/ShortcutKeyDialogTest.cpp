#include "dialog/ShortcutKeyDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "FileText.h"
#include "ListViewInput.h"
#include "platform/ui/Menu.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "project/IniOutsideCheck.h"
#include "window/Shortcut.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kCtrlS = 0x4000 | 'S';
constexpr std::int32_t kCtrlO = 0x4000 | 'O';

// A shortcut table of three commands, the first two shown in a menu.
class ShortcutKeyDialogTest : public DialogTest::DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Window::Shortcut::resetKeyNameTable();
        table().filePath = (fs::path(std::getenv("HOME")) / "keyboard.ini").wstring();
        menu = Platform::Ui::createPopupMenu();
        Platform::Ui::appendItem(menu, 40000, L"保存");
        Platform::Ui::appendItem(menu, 40001, L"開く");
        table().registerShortcut(L"ファイル:保存", kCtrlS, {}, menu, 40000);
        table().registerShortcut(L"ファイル:開く", kCtrlO, {}, menu, 40001);
        table().registerShortcut(L"編集:削除", 0, {}, {}, 0);
    }
    void TearDown() override
    {
        Platform::Ui::destroyMenu(menu);
        DialogFixture::TearDown();
    }

    Window::ShortcutManager& table() { return *shortcuts.getInstance(); }
    fs::path file() { return fs::path(table().filePath); }

    // Opens the key cell of a line, presses the key there and ends the edit with a click on the names.
    static void typeKey(QDialog& window, int line, int qtKey, Qt::KeyboardModifiers modifiers)
    {
        TestSupport::clickListCell(window, line, 1);
        QWidget* field = TestSupport::listEditor(window);
        ASSERT_NE(field, nullptr);
        QKeyEvent down(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(field, &up);
        TestSupport::clickListCell(window, line, 0);
    }

    System::Singleton<Window::ShortcutManager> shortcuts;
    Platform::Ui::MenuHandle menu;
};

TEST_F(ShortcutKeyDialogTest, DuplicatesAreMarkedAndARightClickClearsOne)
{
    std::vector<std::wstring> shown;
    std::vector<std::wstring> after;
    std::wstring note;
    std::wstring title;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        title = window.windowTitle().toStdWString();
        // The third command gets Ctrl+S too: both rows are marked.
        typeKey(window, 2, Qt::Key_S, Qt::ControlModifier);
        for (int line = 0; line < 3; ++line) {
            shown.push_back(TestSupport::listCellText(window, line, 1));
        }
        // A right click in the first row's key cell clears it; the mark goes once the edit ends.
        TestSupport::clickListCell(window, 0, 1);
        QWidget* field = TestSupport::listEditor(window);
        ASSERT_NE(field, nullptr);
        TestSupport::clickAt(field, {2, 2}, Qt::RightButton);
        TestSupport::clickListCell(window, 1, 0);
        for (int line = 0; line < 3; ++line) {
            after.push_back(TestSupport::listCellText(window, line, 1));
        }
        Platform::Ui::pressDialogCommand(window, 6);
    });
    Dialog::ShortcutKeyDialog dialog(L"ショートカットキーの設定");
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(title, L"ショートカットキーの設定");
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Ctrl+S (重複)", L"Ctrl+O", L"Ctrl+S (重複)"}));
    EXPECT_EQ(after, (std::vector<std::wstring>{L"", L"Ctrl+O", L"Ctrl+S"}));
    // OK stores the changed codes, the menu texts and the file.
    EXPECT_EQ(table().getEntries()[0].code, 0);
    EXPECT_EQ(table().getEntries()[2].code, kCtrlS);
    EXPECT_EQ(Platform::Ui::itemText(menu, 40000).value_or(L"?"), L"保存");
    EXPECT_EQ(Platform::Ui::itemText(menu, 40001).value_or(L"?"), L"開く\tCtrl+O");
    EXPECT_EQ(TestSupport::readText(file()), "[shortcut.0]\r\nname=ファイル:保存\r\ncode=0\r\n"
                                             "[shortcut.1]\r\nname=編集:削除\r\ncode=16467\r\n");
    TestSupport::expectIniOutsideCheck(file());
}

// Restore one and restore all from the context menu; only entries whose code changed are set.
TEST_F(ShortcutKeyDialogTest, RestoreOneAndRestoreAll)
{
    const std::vector<std::int32_t> before{0, 0x4000 | 'P', 'D'};
    const struct {
        const char* name;
        // The right-clicked line (-1 below the rows) and the entry chosen (0 restore one, 1 restore all).
        int line;
        int entry;
        std::vector<std::int32_t> codes;
    } cases[] = {
        {"one", 1, 0, {0, kCtrlO, 'D'}},
        {"one below the rows", -1, 0, before},
        {"all", 0, 1, {kCtrlS, kCtrlO, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < before.size(); ++i) {
            table().getEntries()[i].code = before[i];
        }
        Dialog::ShortcutKeyDialog dialog(L"ショートカットキーの設定");
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            Dialog::DialogItemListViewBase* view = nullptr;
            for (const auto& item : dialog.items) {
                view = dynamic_cast<Dialog::DialogItemListViewBase*>(item.get());
            }
            ASSERT_NE(view, nullptr);
            // The entries run as the menu runs them, on the row under the pointer.
            view->contextRow = c.line >= 0 ? view->getItem(c.line) : nullptr;
            std::vector<std::int32_t> ids;
            for (const auto& [id, command] : view->contextMenu.commands) {
                ids.push_back(id);
            }
            std::sort(ids.begin(), ids.end());
            ASSERT_EQ(ids.size(), 2u);
            view->contextMenu.commands.at(ids[std::size_t(c.entry)])();
            Platform::Ui::pressDialogCommand(window, 6);
        });
        ASSERT_TRUE(dialog.show());
        std::vector<std::int32_t> codes;
        for (const auto& entry : table().getEntries()) {
            codes.push_back(entry.code);
        }
        EXPECT_EQ(codes, c.codes);
    }
    EXPECT_EQ(Platform::Ui::itemText(menu, 40001).value_or(L"?"), L"開く\tCtrl+O");
}

// Cancel after edits leaves the table, the menus and the file alone.
TEST_F(ShortcutKeyDialogTest, CancelChangesNothing)
{
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        typeKey(window, 1, Qt::Key_Q, Qt::ControlModifier);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    Dialog::ShortcutKeyDialog dialog(L"ショートカットキーの設定");
    EXPECT_FALSE(dialog.show());
    EXPECT_EQ(table().getEntries()[1].code, kCtrlO);
    EXPECT_EQ(Platform::Ui::itemText(menu, 40001).value_or(L"?"), L"開く\tCtrl+O");
    EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
