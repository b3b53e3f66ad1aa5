/*
 * Checks that a DialogTemplate hands typed values to its items on OK and leaves them alone on
 * Escape. The driver, set before create(), types into the open window and ends it; create() then
 * returns whether it was confirmed.
 */
#include "dialog/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include "QtApplication.h"
#include "dialog/DialogItemKinds.h"
#include "platform/ui/dialog/DialogWindow.h"

namespace {

class DialogDriverTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::ensureQtApplication(); }
    // Clears the driver so that it cannot answer a dialog of a later test.
    void TearDown() override { Platform::Ui::setDialogDriver({}); }
};

// The driver fills the real controls and presses OK; the items hold the typed values afterwards.
TEST_F(DialogDriverTest, DriverFillsTwoItemsAndPressesOk)
{
    Dialog::DialogTemplate dialog;
    dialog.title = L"テスト";
    auto* name = dialog.addText(L"a", true);
    auto* count = dialog.addInteger(L"数", 5, 0, 100);
    Platform::Ui::setDialogDriver([](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        // A failed ASSERT leaves only this lambda, before inputs[1] would be read out of range.
        ASSERT_EQ(inputs.size(), 2u);
        Platform::Ui::setControlText(inputs[0], L"名前b");
        Platform::Ui::setControlText(inputs[1], L"42");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.create(0));
    EXPECT_EQ(name->text, L"名前b");
    EXPECT_EQ(count->value, 42);
}

// Escape ends the dialog without storing anything.
TEST_F(DialogDriverTest, EscapeCancels)
{
    Dialog::DialogTemplate dialog;
    auto* count = dialog.addInteger(L"数", 5, 0, 100);
    Platform::Ui::setDialogDriver([](QDialog& window) {
        Platform::Ui::setControlText(Platform::Ui::dialogInputs(window)[0], L"7");
        Platform::Ui::sendDialogKey(window, Qt::Key_Escape, Qt::NoModifier);
    });
    EXPECT_FALSE(dialog.create(0));
    // The 7 was typed but not stored, so the item keeps its initial 5.
    EXPECT_EQ(count->value, 5);
}

}  // namespace
