/*
 * Checks the answers and button texts of the modal message box and the file picker by operating
 * them with key presses. Both calls block until their dialog closes, so each test first hands an
 * answer to answerNextModal, which runs it once the dialog is visible, and then makes the call.
 * The answer presses Return or Escape, and the call's return value tells which button that
 * amounted to. For the language checks the answer also copies the button texts out before it
 * cancels.
 */
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include <optional>

#include "ModalAnswer.h"
#include "platform/ui/FileDialog.h"
#include "QtApplication.h"

namespace {

using namespace Platform::Ui;

// Return presses the box's default button, as the keyboard would; without one
// the toolkit's own choice stays.
TEST(MessageBoxTest, ReturnPressesTheDefaultButton)
{
    TestSupport::ensureQtApplication();
    struct Case {
        const char* name;
        MessageBoxButtons buttons;
        std::optional<MessageBoxResult> defaultButton;
        int expected;
    };
    // The rows with Cancel or No show that the request's default wins over the toolkit's choice,
    // which the last row shows to be Yes for the same three buttons.
    const Case cases[] = {
        {"OK/Cancel, OK", MessageBoxButtons::OkCancel, kResultOk, kResultOk},
        {"OK/Cancel, Cancel", MessageBoxButtons::OkCancel, kResultCancel, kResultCancel},
        {"Yes/No/Cancel, Cancel", MessageBoxButtons::YesNoCancel, kResultCancel, kResultCancel},
        {"Yes/No/Cancel, No", MessageBoxButtons::YesNoCancel, kResultNo, kResultNo},
        {"Yes/No/Cancel, none", MessageBoxButtons::YesNoCancel, std::nullopt, kResultYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRequest request;
        request.text = L"text";
        request.caption = L"caption";
        request.icon = MessageBoxIcon::Warning;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        // Set up before the call, because showMessageBox returns only after the box has been
        // answered.
        TestSupport::answerNextModal([](QWidget* box) { TestSupport::pressKey(box, Qt::Key_Return); });
        EXPECT_EQ(showMessageBox(request), c.expected);
    }
}

TEST(MessageBoxTest, EscapeAnswersCancelWhateverTheDefault)
{
    TestSupport::ensureQtApplication();
    MessageBoxRequest request;
    request.buttons = MessageBoxButtons::OkCancel;
    // With OK as the default, a Cancel result cannot be the default button's doing.
    request.defaultButton = kResultOk;
    TestSupport::answerNextModal([](QWidget* box) { TestSupport::pressKey(box, Qt::Key_Escape); });
    EXPECT_EQ(showMessageBox(request), kResultCancel);
}

// The texts of the dialog's standard buttons, sorted by code point; then the dialog is cancelled.
std::vector<std::wstring> buttonTextsAndCancel(QWidget* dialog)
{
    std::vector<std::wstring> texts;
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (const QAbstractButton* button : box->buttons()) {
            // Without the keyboard mnemonic, "(&Y)" or "&".
            texts.push_back(button->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))).toStdWString());
        }
    }
    // Sorting makes the result independent of the order in which the button box lists its buttons.
    // The expected lists below follow it: い (U+3044) comes before は (U+306F), and キ (U+30AD)
    // before 保 and 開.
    std::sort(texts.begin(), texts.end());
    // Comes after the texts are read, since it closes the dialog and lets the blocked call return.
    TestSupport::pressKey(dialog, Qt::Key_Escape);
    return texts;
}

// The toolkit's own buttons speak the interface's language.
TEST(MessageBoxTest, StandardButtonsAndPickersSpeakJapanese)
{
    TestSupport::ensureQtApplication();
    std::vector<std::wstring> texts;
    MessageBoxRequest request;
    request.text = L"保存しますか?";
    request.buttons = MessageBoxButtons::YesNoCancel;
    TestSupport::answerNextModal([&texts](QWidget* box) { texts = buttonTextsAndCancel(box); });
    EXPECT_EQ(showMessageBox(request), kResultCancel);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"いいえ", L"はい", L"キャンセル"}));

    struct Case {
        const char* name;
        bool save;
        std::vector<std::wstring> buttons;
    };
    const Case cases[] = {
        {"open", false, {L"キャンセル", L"開く"}},
        {"save", true, {L"キャンセル", L"保存"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogRequest picker;
        picker.save = c.save;
        picker.folder = L"/tmp";
        std::wstring chosen;
        // Emptied so that the comparison below cannot be met by texts left from the dialog before.
        texts.clear();
        TestSupport::answerNextModal([&texts](QWidget* dialog) { texts = buttonTextsAndCancel(dialog); });
        EXPECT_EQ(runFileDialog(picker, chosen), FileDialogAnswer::Cancelled);
        EXPECT_EQ(texts, c.buttons);
    }
}

}  // namespace
