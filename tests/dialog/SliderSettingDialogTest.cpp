/*
 * Opens the slider settings dialog under a scripted driver and checks both what its controls show
 * and what ends up in the settings passed to show(). drive() just installs a callback, so it has
 * to be called before show(); the callback runs while the dialog is open, fills the fixture's
 * recording members and closes the window. The tests then compare those members and the
 * SliderSettings object with the expected values.
 */
#include "dialog/SliderSettingDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/widget/SliderInputControl.h"

#include <QDialog>
#include <QWidget>

namespace {

// Over the dialog fixture: a refused value shows its tooltip on the loop's timer.
class SliderSettingDialogTest : public DialogTest::DialogFixture {
protected:

    // Notes the labels, the shown texts and the list's choice; chooses the list entry, types
    // into the three edits, then presses OK (6) or Cancel (2).
    void drive(int choice, const std::vector<std::wstring>& typed, int command)
    {
        Platform::Ui::setDialogDriver([this, choice, typed, command](QDialog& window) {
            title = window.windowTitle().toStdWString();
            for (QObject* child : window.children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                if (widget && widget->inherits("QLabel") && Platform::Ui::controlId(widget) == 0) {
                    labels.push_back(Platform::Ui::controlText(widget));
                }
            }
            const auto inputs = Platform::Ui::dialogInputs(window);
            // The indexing below depends on this layout: the list is input 0 and the three edits
            // are inputs 1 to 3.
            ASSERT_EQ(inputs.size(), 4u);
            shownChoice = Platform::Ui::currentChoice(inputs[0]);
            for (std::size_t i = 1; i < inputs.size(); ++i) {
                shown.push_back(Platform::Ui::controlText(inputs[i]));
            }
            Platform::Ui::setCurrentChoice(inputs[0], choice);
            // Shifted by one because the list comes first: typed[0], such as "250", goes into
            // inputs[1]. More than three texts would run past the last edit.
            for (std::size_t i = 0; i < typed.size(); ++i) {
                Platform::Ui::setControlText(inputs[i + 1], typed[i]);
            }
            Platform::Ui::pressDialogCommand(window, command);
            // A window still visible after the command means that OK was refused. Cancel then
            // closes it so that show() can return.
            if (window.isVisible()) {
                refused = true;
                Platform::Ui::pressDialogCommand(window, 2);
            }
        });
    }

    std::wstring title;
    std::vector<std::wstring> labels;
    std::vector<std::wstring> shown;
    // No list entry has index -1, so this value remaining after show() means the driver did not
    // get as far as reading the list.
    int shownChoice = -1;
    bool refused = false;
};

TEST_F(SliderSettingDialogTest, ShowsTheFourValuesAndStoresThemOnOk)
{
    Control::SliderSettings settings;
    drive(2, {L"250", L"0.5", L"-3"}, 6);
    Dialog::SliderSettingDialog dialog;
    ASSERT_TRUE(dialog.show(nullptr, settings));
    EXPECT_EQ(title, L"スライダーの移動量の設定");
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"スライダーの移動量の基準", L"スライダーの移動量の感度",
                                                 L"増減ボタンの移動単位", L"ホイール操作の移動単位"}));
    // The choice and the texts were recorded before the driver changed the controls, so they are
    // the defaults of a fresh SliderSettings.
    EXPECT_EQ(shownChoice, 1);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"100", L"0.001", L"1"}));
    EXPECT_EQ(settings.moveMode, 2);
    EXPECT_EQ(settings.moveRatio, 250);
    EXPECT_FLOAT_EQ(settings.buttonStep, 0.5f);
    EXPECT_FLOAT_EQ(settings.wheelStep, -3.0f);
}

TEST_F(SliderSettingDialogTest, ValuesOutsideTheirRangesAreRefusedAndCancelKeepsAll)
{
    struct Case {
        std::vector<std::wstring> typed;
        int command;
    };
    const std::vector<Case> cases = {
        {{L"0", L"1", L"1"}, 6},       // sensitivity below 1
        {{L"1001", L"1", L"1"}, 6},    // above 1000
        {{L"5", L"0.0001", L"1"}, 6},  // button unit below 0.001
        {{L"5", L"1", L"1001"}, 6},    // wheel unit above 1000
        {{L"5", L"1", L"1"}, 2},       // a cancel
    };
    for (const Case& c : cases) {
        Control::SliderSettings settings;
        // The fixture object is shared by the whole loop, so the flag from the previous case must
        // be cleared.
        refused = false;
        drive(0, c.typed, c.command);
        Dialog::SliderSettingDialog dialog;
        EXPECT_FALSE(dialog.show(nullptr, settings)) << c.typed[0];
        // OK stayed open on the refused value.
        EXPECT_EQ(refused, c.command == 6) << c.typed[0];
        // The driver chose entry 0 in each case, yet the mode stays 1. One bad field blocks the
        // valid ones too: with "5", "0.0001", "1" the ratio also stays 100.
        EXPECT_EQ(settings.moveMode, 1);
        EXPECT_EQ(settings.moveRatio, 100);
        EXPECT_FLOAT_EQ(settings.buttonStep, 0.001f);
        EXPECT_FLOAT_EQ(settings.wheelStep, 1.0f);
    }
}

}  // namespace
