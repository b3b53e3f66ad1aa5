#include "dialog/ConfirmTrustModule.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

namespace {

class ConfirmTrustModuleTest : public DialogTest::DialogFixture {};

struct Shown {
    std::wstring title;
    // Each text label in order, "*" before an emphasised one, "[" … "]" around a framed one.
    std::vector<std::wstring> texts;
    bool iconFirst = false;
    bool stayedOpenAfterReturn = false;
};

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
            shown.title = window.windowTitle().toStdWString();
            for (QObject* child : window.children()) {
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

}  // namespace
