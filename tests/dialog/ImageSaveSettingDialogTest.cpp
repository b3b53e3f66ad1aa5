/*
 * Opens the image save settings dialog once with OK and once with Cancel, and checks its title,
 * its starting values and what reaches the caller's two variables. The driver runs inside show(),
 * so it records into locals that are compared afterwards.
 */
#include "dialog/ImageSaveSettingDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "DialogFixture.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

#include <QDialog>

namespace {

class ImageSaveSettingDialogTest : public DialogTest::DialogFixture {};

// One list box of "なし" and "あり" selected by the transparency, one quality field; OK writes
// both back, Cancel neither.
TEST_F(ImageSaveSettingDialogTest, TransparencyListAndQualityField)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        std::wstring title;
        // No valid choice is -1, so the check below fails if the driver stops before reading the
        // list.
        int shownChoice = -1;
        std::wstring shownQuality;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            title = window.windowTitle().toStdWString();
            const auto inputs = Platform::Ui::dialogInputs(window);
            ASSERT_EQ(inputs.size(), 2u);
            shownChoice = Platform::Ui::currentChoice(inputs[0]);
            shownQuality = Platform::Ui::controlText(inputs[1]);
            // Both inputs get values other than the starting 1 and 90, so a write on Cancel would
            // show up as 0 or 40.
            Platform::Ui::setCurrentChoice(inputs[0], 0);
            Platform::Ui::setControlText(inputs[1], L"40");
            // 6 OK, 2 Cancel.
            Platform::Ui::pressDialogCommand(window, ok ? 6 : 2);
        });
        std::int32_t transparent = 1;
        std::int32_t quality = 90;
        Dialog::ImageSaveSettingDialog dialog(L"連番ファイル出力");
        EXPECT_EQ(dialog.show(transparent, quality, &owner), ok);
        EXPECT_EQ(title, L"連番ファイル出力");
        EXPECT_EQ(shownChoice, 1);
        EXPECT_EQ(shownQuality, L"90");
        EXPECT_EQ(transparent, ok ? 0 : 1);
        EXPECT_EQ(quality, ok ? 40 : 90);
    }
}

}  // namespace
