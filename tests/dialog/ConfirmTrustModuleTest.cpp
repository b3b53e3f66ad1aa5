#include "dialog/ConfirmTrustModule.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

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

class ConfirmTrustModuleTest : public DialogTest::DialogFixture {};

struct Shown {
    std::wstring title;
    // Each text label in order, "*" before an emphasised one, "[" … "]" around a framed one;
    // then each read-only text box as "{" … "}".
    std::vector<std::wstring> texts;
    bool iconFirst = false;
    bool stayedOpenAfterReturn = false;
};

Shown shownOf(QDialog& window)
{
    Shown shown;
    shown.title = window.windowTitle().toStdWString();
    std::vector<std::wstring> boxes;
    for (QObject* child : window.children()) {
        if (auto* box = qobject_cast<QPlainTextEdit*>(child)) {
            boxes.push_back(L"{" + box->toPlainText().toStdWString() + L"}");
            continue;
        }
        auto* label = qobject_cast<QLabel*>(child);
        if (label == nullptr) {
            continue;
        }
        if (!label->pixmap().isNull()) {
            shown.iconFirst = shown.texts.empty();
            continue;
        }
        // The label column of each text is blank.
        if (label->text().trimmed().isEmpty()) {
            continue;
        }
        std::wstring text = label->text().toStdWString();
        if (label->font().bold()) {
            text = L"*" + text;
        }
        if (label->frameShape() != QFrame::NoFrame) {
            text = L"[" + text + L"]";
        }
        shown.texts.push_back(text);
    }
    shown.texts.insert(shown.texts.end(), boxes.begin(), boxes.end());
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
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            shown = shownOf(window);
            if (c.key != 0) {
                Platform::Ui::sendDialogKey(window, c.key, 0);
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
        if (c.key != 0) {
            EXPECT_TRUE(shown.stayedOpenAfterReturn);
        }
    }
}

// The install and uninstall forms under a language that holds the file's key and the
// package's texts: those are shown as they stand, the form's own texts translated.
TEST_F(ConfirmTrustModuleTest, InstallFormsShowFilesAndPackageTextsAsTheyStand)
{
    const std::filesystem::path languages(System::wideToUtf8(System::FileName::expandedPath(L"%Language%")));
    std::filesystem::create_directories(languages);
    std::ofstream(languages / "Test.vnl2") << "[Dialog]\ncalc.mod2=訳1\n道具=訳2\n説明=訳3\n上書き=overwrite\n"
                                              "インストールしない=Skip\n";
    Setting::getUserSettingStore()->getValue("Translate", "Language").text = "Test";
    System::Singleton<Translate::TranslateService> translate;
    const std::wstring risk1 = L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります";
    const std::wstring risk2 = L"信頼できる開発元から提供されていることを確認して使用してください";
    const std::wstring restart = L"*※インストール後にアプリケーションを再起動します";
    struct Case {
        const char* name;
        std::function<bool()> show;
        std::wstring title;
        std::vector<std::wstring> texts;
    };
    const Case cases[] = {
        {"trust question", [] { return Dialog::ConfirmTrustModule::confirmNewFile(L"calc.mod2"); },
         L"スクリプト・プラグインの追加",
         {L"下記のプラグインまたはスクリプトのファイルが追加されています", L"[*calc.mod2]", risk1, risk2,
          L"*※使用しない場合はファイルを削除してください"}},
        {"new file", [] { return Dialog::ConfirmTrustModule::confirmInstallFile(L"calc.mod2", false); },
         L"プラグイン・スクリプトのインストール",
         {L"下記のプラグインまたはスクリプトのファイルをインストールします", L"[*calc.mod2]", risk1, risk2, restart}},
        {"overwrite", [] { return Dialog::ConfirmTrustModule::confirmInstallFile(L"calc.mod2", true); },
         L"プラグイン・スクリプトのインストール",
         {L"下記のプラグインまたはスクリプトのファイルをインストールします", L"[*calc.mod2 (overwrite)]", risk1, risk2,
          restart}},
        {"package",
         [] {
             return Dialog::ConfirmTrustModule::confirmInstallPackage(L"道具", L"説明", L"本文",
                                                                      {L"Plugin\\a.vnx2", L"Plugin\\b.vnx2 [削除]"});
         },
         L"プラグイン・スクリプトのインストール",
         {L"下記のパッケージをインストールします", L"[*道具]", L"説明", risk1, risk2, restart, L"{本文}",
          L"{Plugin\\a.vnx2\nPlugin\\b.vnx2 [削除]\n}"}},
        {"uninstall", [] { return Dialog::ConfirmTrustModule::confirmUninstallPackage({L"Script\\x.anm2 [共有]"}); },
         L"プラグイン・スクリプトのアンインストール",
         {L"下記のファイルを削除します", L"*※アンインストール後にアプリケーションを再起動します",
          L"{Script\\x.anm2 [共有]\n}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int command : {6, 2}) {
            Shown shown;
            Platform::Ui::setDialogDriver([&](QDialog& window) {
                shown = shownOf(window);
                Platform::Ui::pressDialogCommand(window, command);
            });
            EXPECT_EQ(c.show(), command == 6);
            EXPECT_EQ(shown.title, c.title);
            EXPECT_TRUE(shown.iconFirst);
            EXPECT_EQ(shown.texts, c.texts);
        }
    }
}

}  // namespace
