/*
 * Opens the integer input dialog once for each table row, types a text and presses a button, then
 * compares the answer, the title, the label and the field. The driver fills locals while show() is
 * running, and getValue() is read after it returns.
 */
#include "dialog/InputIntegerDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

#include <QDialog>
#include <QWidget>

namespace {

class InputIntegerDialogTest : public DialogTest::DialogFixture {};

TEST_F(InputIntegerDialogTest, ShowsOneLabelledFieldAndAnswersTheNumber)
{
    struct Case {
        const char* name;
        const wchar_t* typed;
        // 6 OK, 2 Cancel.
        int button;
        bool accepted;
        int value;
    };
    // The dialog is built with the range 1 to 100, and both ends are accepted. Cancel leaves
    // getValue() at the starting 85 although 7 was typed.
    const Case cases[] = {
        {"a number within the range", L"50", 6, true, 50},
        {"the lowest bound", L"1", 6, true, 1},
        {"the highest bound", L"100", 6, true, 100},
        {"cancel keeps the starting number", L"7", 2, false, 85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring title;
        std::wstring shown;
        std::vector<std::wstring> labels;
        std::size_t inputs = 0;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            title = window.windowTitle().toStdWString();
            for (QObject* child : window.children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                // Fixed captions carry control id 0. The filter leaves out a label that has an id
                // of its own, so exactly one caption is expected.
                if (widget && widget->inherits("QLabel") && Platform::Ui::controlId(widget) == 0) {
                    labels.push_back(Platform::Ui::controlText(widget));
                }
            }
            const auto controls = Platform::Ui::dialogInputs(window);
            inputs = controls.size();
            // The count is stored before this check, so the test can still report it when the
            // driver stops here.
            ASSERT_EQ(inputs, 1u);
            shown = Platform::Ui::controlText(controls[0]);
            Platform::Ui::setControlText(controls[0], c.typed);
            Platform::Ui::pressDialogCommand(window, c.button);
        });
        Dialog::InputIntegerDialog dialog(L"JPEGファイル出力", L"JPEG品質", 85, 1, 100);
        EXPECT_EQ(dialog.show(&owner), c.accepted);
        EXPECT_EQ(title, L"JPEGファイル出力");
        EXPECT_EQ(labels, std::vector<std::wstring>{L"JPEG品質"});
        EXPECT_EQ(shown, L"85");
        EXPECT_EQ(inputs, 1u);
        EXPECT_EQ(dialog.getValue(), c.value);
    }
}

}  // namespace
