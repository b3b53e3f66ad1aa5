/*
 * Checks what the trust questions for new, installed and uninstalled files show and which answer
 * counts as consent. A test sets a dialog driver and then calls a ConfirmTrustModule function; the
 * driver receives the open window, copies its content with shownOf, and answers by a button or the
 * close box. The function's bool result and the copied Shown are compared afterwards. The driver
 * has to be set before the call, because the call returns only the answer.
 */
#include "dialog/ConfirmTrustModule.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "core/FileName.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/TranslateService.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ConfirmTrustModuleTest : public DialogTest::DialogFixture {};

// Holds copies rather than widget pointers, so it can be compared after the dialog has closed.
struct Shown {
    std::wstring title;
    // Each text label in order, "*" before an emphasised one, "[" … "]" around a framed one;
    // a read-only text box as "{" … "}", a list as "<" lines joined with "|" ">".
    std::vector<std::wstring> texts;
    // True when no text had been collected before the icon was met.
    bool iconFirst = false;
    int iconSize = 0;
    bool listHeaderShown = false;
    // Written only in cases that press a key first; otherwise it stays false.
    bool stayedOpenAfterReturn = false;
};

// Walks the window's direct children in the order Qt keeps them, normally that of creation, so the
// order of texts reflects how the form was built. Widgets nested deeper are not seen.
Shown shownOf(QDialog& window)
{
    Shown shown;
    shown.title = window.windowTitle().toStdWString();
    for (QObject* child : window.children()) {
        if (auto* box = qobject_cast<QPlainTextEdit*>(child)) {
            shown.texts.push_back(L"{" + box->toPlainText().toStdWString() + L"}");
            continue;
        }
        if (auto* tree = qobject_cast<QTreeView*>(child)) {
            std::wstring lines;
            // Only the first column is read. Rows "a" and "b" become "<a|b>", an empty list "<>".
            for (int row = 0; row < tree->model()->rowCount(); ++row) {
                lines += (row == 0 ? L"" : L"|") + tree->model()->index(row, 0).data().toString().toStdWString();
            }
            shown.texts.push_back(L"<" + lines + L">");
            shown.listHeaderShown = !tree->header()->isHidden();
            continue;
        }
        auto* label = qobject_cast<QLabel*>(child);
        if (label == nullptr) {
            continue;
        }
        // Has to come before the blank text check: a label showing a pixmap has no text and would
        // be skipped there.
        if (!label->pixmap().isNull()) {
            shown.iconFirst = shown.texts.empty();
            shown.iconSize = label->width();
            continue;
        }
        // The label column of each text is blank.
        if (label->text().trimmed().isEmpty()) {
            continue;
        }
        std::wstring text = label->text().toStdWString();
        // The star is added before the brackets, so a bold text in a frame reads "[*text]".
        if (label->font().bold()) {
            text = L"*" + text;
        }
        if (label->frameShape() != QFrame::NoFrame) {
            text = L"[" + text + L"]";
        }
        shown.texts.push_back(text);
    }
    return shown;
}

// The question for a new file: the texts in order with the key framed and emphasised, the
// warning icon first; only the confirm button trusts the file.
TEST_F(ConfirmTrustModuleTest, TheNewFileQuestionNamesTheKeyAndOnlyTheConfirmButtonTrusts)
{
    struct Case {
        const char* name;
        int key;      // a key pressed first, or 0
        int command;  // the button pressed, or 0 for the close box
        bool expected;
    };
    const Case cases[] = {
        {"confirm", 0, 6, true},
        {"refuse", 0, 2, false},
        {"close box", 0, 0, false},
        {"Return does not confirm", Qt::Key_Return, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        // The driver holds references to this iteration's variables. The next iteration replaces
        // it and TearDown clears it, so it is not left behind with dangling ones.
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            shown = shownOf(window);
            if (c.key != 0) {
                Platform::Ui::sendDialogKey(window, c.key, 0);
                // Has to be read before the button is pressed, which ends the dialog.
                shown.stayedOpenAfterReturn = window.isVisible();
            }
            if (c.command != 0) {
                Platform::Ui::pressDialogCommand(window, c.command);
            } else {
                window.close();
            }
        });
        EXPECT_EQ(Dialog::ConfirmTrustModule::confirmNewFile(L"pack\\calc.mod2"), c.expected);
        EXPECT_EQ(shown.title, L"スクリプト・プラグインの追加");
        EXPECT_TRUE(shown.iconFirst);
        const std::vector<std::wstring> expected = {
            L"下記のプラグインまたはスクリプトのファイルが追加されています",
            L"[*pack\\calc.mod2]",
            L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります",
            L"信頼できる開発元から提供されていることを確認して使用してください",
            L"*※使用しない場合はファイルを削除してください",
        };
        EXPECT_EQ(shown.texts, expected);
        // Without a key press the flag was never set, so it is checked only here.
        if (c.key != 0) {
            EXPECT_TRUE(shown.stayedOpenAfterReturn);
        }
    }
}

// The install and uninstall forms under a language that holds the file's key and the
// package's texts: those are shown as they stand, the forms' own texts and suffixes
// translated; the path's suffixes follow in the order overwrite or delete, then conflict.
TEST_F(ConfirmTrustModuleTest, InstallAndUninstallFormsListTheirItems)
{
    const std::filesystem::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    std::filesystem::create_directories(languages);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the service is made. If a form translated the name calc.mod2 or the package's texts, 訳1 to
    // 訳4 would turn up in the expected lists. Texts without an entry, such as パッケージの競合, appear
    // unchanged.
    std::ofstream(languages / "Test.vnl2") << "[Dialog]\ncalc.mod2=訳1\n道具=訳2\n説明=訳3\n本文=訳4\n"
                                              "上書き=overwrite\n削除=delete\nインストールしない=Skip\n";
    Setting::getUserSettingStore()->getValue("Translate", "Language").text = "Test";
    System::Singleton<Translate::TranslateService> translate;
    const std::wstring heading = L"下記のプラグインまたはスクリプトのファイルをインストールします";
    const std::wstring risk1 = L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります";
    const std::wstring risk2 = L"信頼できる開発元から提供されていることを確認して使用してください";
    const std::wstring restart = L"*※インストール後にアプリケーションを再起動します";
    const std::wstring uninstallHeading = L"下記のプラグインまたはスクリプトのファイルをアンインストールします";
    const std::wstring uninstallRestart = L"*※アンインストール後にアプリケーションを再起動します";
    // Path, action, conflict flag and size. Going by the expected lines, action 0 adds no suffix,
    // 1 marks an overwrite and 2 a deletion. The second size is 3,670,016 bytes, shown as 3.5 MB.
    const std::vector<Plugin::PackageFile> files = {
        {L"Plugin\\a.vnx2", 0, false, 1000},
        {L"Plugin\\b.vnx2", 1, true, 3 * 1024 * 1024 + 512 * 1024},
        {L"Script\\c.anm2", 2, false},
        {L"Script\\d.anm2", 2, true},
    };
    struct Case {
        const char* name;
        // Opens the form under test and returns its answer; it is called once for each way of
        // closing.
        std::function<bool()> show;
        std::wstring title;
        std::vector<std::wstring> texts;
        // True for the forms with a file list, which have the larger icon.
        bool packageIcon;
    };
    // The total covers only the two files to be written: 1,000 + 3,670,016 bytes, again 3.5 MB.
    // Deletions show no size and are not counted. Empty name, summary and text leave no line at
    // all, and the one-file package has no total. The uninstall list drops sizes and the overwrite
    // and delete suffixes but keeps the conflict one, and the form has no risk texts.
    const Case cases[] = {
        {"new file", [] { return Dialog::ConfirmTrustModule::confirmInstallFile(L"calc.mod2", false); },
         L"プラグイン・スクリプトのインストール", {heading, L"[*calc.mod2]", risk1, risk2, restart}, false},
        {"overwrite", [] { return Dialog::ConfirmTrustModule::confirmInstallFile(L"calc.mod2", true); },
         L"プラグイン・スクリプトのインストール", {heading, L"[*calc.mod2 (overwrite)]", risk1, risk2, restart}, false},
        {"package", [&] { return Dialog::ConfirmTrustModule::confirmInstallPackage(files, L"道具", L"説明", L"本文"); },
         L"プラグイン・スクリプトのインストール",
         {heading, L"*道具", L"説明", L"{本文}",
          L"<Plugin\\a.vnx2 [1000 B]|Plugin\\b.vnx2 [3.5 MB] (overwrite) (パッケージの競合)|Script\\c.anm2 (delete)|"
          L"Script\\d.anm2 (delete) (パッケージの競合)>",
          L"合計 2 ファイル [3.5 MB]", risk1, risk2, restart},
         true},
        {"bare package", [&] { return Dialog::ConfirmTrustModule::confirmInstallPackage({files[0]}, L"", L"", L""); },
         L"プラグイン・スクリプトのインストール", {heading, L"<Plugin\\a.vnx2 [1000 B]>", risk1, risk2, restart}, true},
        {"uninstall",
         [&] { return Dialog::ConfirmTrustModule::confirmUninstallPackage(nullptr, files, L"道具", L"説明"); },
         L"プラグイン・スクリプトのアンインストール",
         {uninstallHeading, L"*道具", L"説明",
          L"<Plugin\\a.vnx2|Plugin\\b.vnx2 (パッケージの競合)|Script\\c.anm2|Script\\d.anm2 (パッケージの競合)>",
          uninstallRestart},
         true},
    };
    // Set by the single-file cases and used as the measure for the package ones, so those must
    // come first in the table.
    int fileIcon = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The confirm button, the refusing one, the close box.
        for (const int command : {6, 2, 0}) {
            // Both are fresh for each dialog; otherwise the button texts of earlier rounds would
            // pile up.
            Shown shown;
            std::vector<std::wstring> buttons;
            Platform::Ui::setDialogDriver([&](QDialog& window) {
                shown = shownOf(window);
                for (QPushButton* button : window.findChildren<QPushButton*>()) {
                    buttons.push_back(button->text().toStdWString());
                }
                if (command != 0) {
                    Platform::Ui::pressDialogCommand(window, command);
                } else {
                    window.close();
                }
            });
            // Refusing and closing both have to return false.
            EXPECT_EQ(c.show(), command == 6);
            EXPECT_EQ(shown.title, c.title);
            EXPECT_TRUE(shown.iconFirst);
            EXPECT_EQ(shown.texts, c.texts);
            EXPECT_FALSE(shown.listHeaderShown);
            // The search is for the longer word, because アンインストール contains インストール and a search for
            // the latter would match both titles.
            const bool uninstall = c.title.find(L"アンインストール") != std::wstring::npos;
            // The install form's refusing button has an entry in the language file and reads
            // "Skip"; the uninstall form's has none and keeps its own text.
            const std::vector<std::wstring> pair =
                uninstall ? std::vector<std::wstring>{L"このプラグイン・スクリプトをアンインストールする", L"アンインストールしない"}
                          : std::vector<std::wstring>{L"このプラグイン・スクリプトを信頼して使用する", L"Skip"};
            EXPECT_EQ(buttons, pair);
            // One text line high beside a single file, 2.25 lines beside a list.
            if (!c.packageIcon) {
                fileIcon = shown.iconSize;
            }
            // Stops the test if a package case runs before any single-file one. A 16-pixel file
            // icon, for example, calls for 2.25 × 16 = 36 beside a list.
            ASSERT_GT(fileIcon, 0);
            EXPECT_EQ(shown.iconSize, c.packageIcon ? std::lround(2.25 * fileIcon) : fileIcon);
        }
    }
}

// The removal asked from a dialog runs over that dialog.
TEST_F(ConfirmTrustModuleTest, TheRemovalRunsOverItsOwner)
{
    // Declared outside the call so that it outlives the dialog whose parent it becomes. It is
    // never shown.
    QWidget asking;
    QWidget* shownOver = nullptr;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // The parent is noted while the window is open; only the pointer is compared later.
        shownOver = window.parentWidget();
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(Dialog::ConfirmTrustModule::confirmUninstallPackage(&asking, {{L"Plugin\\a.vnx2", 0, false}}, L"",
                                                                    L""));
    EXPECT_EQ(shownOver, &asking);
}

}  // namespace
