#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <optional>

#include "ModalAnswer.h"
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
        TestSupport::answerNextModal([](QWidget* box) { TestSupport::pressKey(box, Qt::Key_Return); });
        EXPECT_EQ(showMessageBox(request), c.expected);
    }
}

TEST(MessageBoxTest, EscapeAnswersCancelWhateverTheDefault)
{
    TestSupport::ensureQtApplication();
    MessageBoxRequest request;
    request.buttons = MessageBoxButtons::OkCancel;
    request.defaultButton = kResultOk;
    TestSupport::answerNextModal([](QWidget* box) { TestSupport::pressKey(box, Qt::Key_Escape); });
    EXPECT_EQ(showMessageBox(request), kResultCancel);
}

}  // namespace
