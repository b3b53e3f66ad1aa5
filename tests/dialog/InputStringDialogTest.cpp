/*
 * Runs the one-field text dialog through a table of answers. A driver callback, called while the
 * dialog is up, records the title and the starting text, types a new text and presses a button.
 * After show() returns, the captured values, the result and getText() are compared with the case.
 */
#include "dialog/InputStringDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "DialogFixture.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

#include <QDialog>
#include <QWidget>

namespace {

class InputStringDialogTest : public DialogTest::DialogFixture {};

TEST_F(InputStringDialogTest, ShowsOneFieldUnderTheTitleAndAnswersTheText)
{
    struct Case {
        const char* name;
        const wchar_t* typed;
        // 6 OK, 2 Cancel.
        int button;
        bool accepted;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"a new text", L"レイヤー 2", 6, true, L"レイヤー 2"},
        {"an empty text is an answer", L"", 6, true, L""},
        {"cancel keeps the starting text", L"捨てる", 2, false, L"元の名前"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring title;
        std::wstring shown;
        // Starts at 0, so a driver that never ran fails the count check after show().
        std::size_t inputs = 0;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            title = window.windowTitle().toStdWString();
            const auto controls = Platform::Ui::dialogInputs(window);
            inputs = controls.size();
            // A fatal failure leaves only this lambda, so the test body checks the count again.
            ASSERT_EQ(inputs, 1u);
            shown = Platform::Ui::controlText(controls[0]);
            Platform::Ui::setControlText(controls[0], c.typed);
            Platform::Ui::pressDialogCommand(window, c.button);
        });
        Dialog::InputStringDialog dialog(L"シーン名を変更", L"元の名前");
        EXPECT_EQ(dialog.show(&owner), c.accepted);
        EXPECT_EQ(title, L"シーン名を変更");
        EXPECT_EQ(shown, L"元の名前");
        EXPECT_EQ(inputs, 1u);
        EXPECT_EQ(dialog.getText(), c.text);
    }
}

}  // namespace
