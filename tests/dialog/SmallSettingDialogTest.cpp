/*
 * Checks two small dialogs, one that edits a row per number and one that picks a video and an
 * audio format, by scripting their controls. A driver is installed first, show() then runs it
 * against the open window, and the test compares the recorded texts with the variables that show()
 * was given by reference. The recording vectors grow with each run, so tests that loop over cases
 * clear them before the next drive().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QtApplication.h"
#include "dialog/AviFileSaveDialog.h"
#include "dialog/MovementSettingDialog.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

#include <QDialog>
#include <QWidget>

namespace {

class SmallSettingDialogTest : public testing::Test {
protected:
    // Widgets cannot be created before a QApplication exists, so this happens before the first
    // test of the suite.
    static void SetUpTestSuite() { TestSupport::ensureQtApplication(); }
    // The driver set by drive() captures this, and it is held outside the fixture. Clearing it
    // keeps it from pointing at a destroyed test object.
    void TearDown() override { Platform::Ui::setDialogDriver({}); }

    // The driver records the labels and input texts, types the given texts
    // into the inputs in order, then presses OK (6) or Cancel (2).
    void drive(const std::vector<std::wstring>& typed, int command)
    {
        Platform::Ui::setDialogDriver([this, typed, command](QDialog& window) {
            for (QObject* child : window.children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                if (widget && widget->inherits("QLabel") && Platform::Ui::controlId(widget) == 0) {
                    labels.push_back(Platform::Ui::controlText(widget));
                }
            }
            const auto inputs = Platform::Ui::dialogInputs(window);
            for (QWidget* input : inputs) {
                shown.push_back(Platform::Ui::controlText(input));
            }
            // Fewer texts than inputs is allowed: the remaining inputs keep what the dialog put in
            // them, and an empty list changes nothing.
            for (std::size_t i = 0; i < typed.size() && i < inputs.size(); ++i) {
                Platform::Ui::setControlText(inputs[i], typed[i]);
            }
            Platform::Ui::pressDialogCommand(window, command);
            // If the command left the dialog open, Cancel ends it; show() then reports false
            // instead of waiting for input.
            if (window.isVisible()) {
                Platform::Ui::pressDialogCommand(window, 2);
            }
        });
    }

    std::vector<std::wstring> labels;
    std::vector<std::wstring> shown;
};

TEST_F(SmallSettingDialogTest, MovementRowsTakeNamesOnlyWhenThereIsOnePerValue)
{
    // Two names for three values is a mismatch, so the rows do not mix named and generic labels:
    // the first case expects the generic label three times.
    const struct {
        std::vector<std::wstring> names;
        std::vector<std::wstring> labels;
    } cases[] = {
        {{L"速度", L"加速"}, {L"設定値", L"設定値", L"設定値"}},
        {{L"速度", L"加速", L"減速"}, {L"速度", L"加速", L"減速"}},
        {{}, {L"設定値", L"設定値", L"設定値"}},
    };
    for (const auto& c : cases) {
        labels.clear();
        shown.clear();
        drive({L"4", L"-5", L"6.5"}, 6);
        // show() empties the vector it is given, so it works on a copy and the const case table
        // stays intact.
        auto names = c.names;
        std::vector<double> values{1.0, 2.0, 3.0};
        Dialog::MovementSettingDialog dialog;
        dialog.title = L"移動";
        ASSERT_TRUE(dialog.show(nullptr, names, values));
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"1", L"2", L"3"}));
        EXPECT_EQ(values, (std::vector<double>{4.0, -5.0, 6.5}));
        EXPECT_TRUE(names.empty());
    }
}

TEST_F(SmallSettingDialogTest, CancelledMovementKeepsValuesAndEmptiesNames)
{
    drive({L"9"}, 2);
    std::vector<std::wstring> names{L"速度"};
    std::vector<double> values{1.0};
    Dialog::MovementSettingDialog dialog;
    // The driver typed 9 before pressing Cancel; the value stays 1, while the names are emptied
    // just as after OK.
    EXPECT_FALSE(dialog.show(nullptr, names, values));
    EXPECT_EQ(values, std::vector<double>{1.0});
    EXPECT_TRUE(names.empty());
}

TEST_F(SmallSettingDialogTest, AviFormatsShowStoredChoiceOrFirst)
{
    // A stored name that the box does not offer falls back to the first entry: "H264" shows as
    // "RGB24bit" and "MP3" as "PCM16bit". The two boxes fall back independently, as the second and
    // third cases show.
    const struct {
        const wchar_t* video;
        const wchar_t* audio;
        const wchar_t* shownVideo;
        const wchar_t* shownAudio;
    } cases[] = {
        {L"YUY2", L"PCM(float)32bit", L"YUY2", L"PCM(float)32bit"},
        {L"H264", L"PCM16bit", L"RGB24bit", L"PCM16bit"},
        {L"RGBA32bit", L"MP3", L"RGBA32bit", L"PCM16bit"},
    };
    for (const auto& c : cases) {
        shown.clear();
        drive({}, 6);
        std::wstring video = c.video;
        std::wstring audio = c.audio;
        Dialog::AviFileSaveDialog dialog;
        dialog.title = L"AVIファイル出力";
        ASSERT_TRUE(dialog.show(nullptr, video, audio));
        EXPECT_EQ(shown, (std::vector<std::wstring>{c.shownVideo, c.shownAudio}));
        // OK writes back what the box shows, so an unknown name such as "H264" is replaced in the
        // caller's string even though nobody touched the box.
        EXPECT_EQ(video, c.shownVideo);
        EXPECT_EQ(audio, c.shownAudio);
    }
}

TEST_F(SmallSettingDialogTest, AviChoiceMadeInTheBoxIsStored)
{
    Platform::Ui::setDialogDriver([](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        // The choices are zero-based: entry 2 of the video box is "YUY2" and entry 1 of the audio
        // box is "PCM(float)32bit".
        Platform::Ui::setCurrentChoice(inputs.at(0), 2);
        Platform::Ui::setCurrentChoice(inputs.at(1), 1);
        Platform::Ui::pressDialogCommand(window, 6);
    });
    std::wstring video = L"RGB24bit";
    std::wstring audio = L"PCM16bit";
    Dialog::AviFileSaveDialog dialog;
    ASSERT_TRUE(dialog.show(nullptr, video, audio));
    EXPECT_EQ(video, L"YUY2");
    EXPECT_EQ(audio, L"PCM(float)32bit");
    // Installing a driver replaces the previous one, so the second dialog is cancelled without a
    // new choice and both strings keep the names stored by the first.
    Platform::Ui::setDialogDriver([](QDialog& window) { Platform::Ui::pressDialogCommand(window, 2); });
    Dialog::AviFileSaveDialog cancelled;
    EXPECT_FALSE(cancelled.show(nullptr, video, audio));
    EXPECT_EQ(video, L"YUY2");
}

}  // namespace
