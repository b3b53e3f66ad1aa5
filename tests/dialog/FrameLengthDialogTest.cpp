/*
 * Drives the frame length dialog through its two linked boxes, seconds and frames, and its
 * optional stretch box. Each test passes run() a driver that works on the open dialog's inputs and
 * must end it with command 6 for OK or 2 for Cancel. The driver stores what it sees in locals,
 * which the test checks after run() returns, together with the frames argument. Conversion uses
 * rate / scale as frames per second.
 */
#include "dialog/FrameLengthDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/ToolTips.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

namespace {

// The values index the vector from dialogInputs, so they must follow the order of the inputs in
// the dialog. Stretch is a valid index only when run() is given a non-null stretch pointer;
// otherwise there are two inputs.
enum Input { Seconds, Frames, Stretch };

class FrameLengthDialogTest : public DialogTest::DialogFixture {
protected:
    // Shows the dialog; the driver gets the inputs and must end it.
    bool run(std::int32_t rate, std::int32_t scale, std::int32_t& frames, bool* stretch,
             const std::function<void(QDialog&, const std::vector<QWidget*>&)>& drive)
    {
        // The driver has to be set before show(), which runs it. It refers to drive by reference
        // and so serves this one run.
        Platform::Ui::setDialogDriver([&](QDialog& window) { drive(window, Platform::Ui::dialogInputs(window)); });
        Dialog::FrameLengthDialog dialog;
        dialog.title = L"空のフレームを挿入";
        return dialog.show(rate, scale, frames, stretch);
    }
};

// Typing into one box writes the other once and never the typed box again.
TEST_F(FrameLengthDialogTest, EachBoxConvertsIntoTheOtherWithoutEcho)
{
    struct Case {
        std::int32_t rate;
        std::int32_t scale;
        Input typedBox;
        const wchar_t* typed;
        const wchar_t* other;
    };
    // Seconds to frames cuts the fraction: 1 * 30000 / 1001 is 29.97 and gives 29. Frames to
    // seconds gives 30 * 1001 / 30000 = 1.001. Leading digits are enough, so "2s" counts as 2,
    // while text without a finite number empties the other box.
    const Case cases[] = {
        {30000, 1001, Seconds, L"1", L"29"},
        {30000, 1001, Frames, L"30", L"1.001"},
        // The small addition keeps an exact product from falling one frame short.
        {30000, 1001, Seconds, L" 1.001 ", L"30"},
        {30, 1, Seconds, L"2.5", L"75"},
        {30, 1, Seconds, L"2s", L"60"},
        {30, 1, Frames, L"45", L"1.5"},
        {30, 1, Frames, L"", L""},
        {24, 1, Seconds, L"abc", L""},
        {24, 1, Seconds, L"inf", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.scale) + " " + std::to_string(c.typedBox));
        // textChanged fires on a real change of text alone. No case types or produces 7 frames, so
        // starting from 7 makes both boxes change and the write counts meaningful.
        std::int32_t frames = 7;
        std::wstring typedText;
        std::wstring otherText;
        int typedWrites = 0;
        int otherWrites = 0;
        EXPECT_FALSE(run(c.rate, c.scale, frames, nullptr, [&](QDialog& window, const std::vector<QWidget*>& inputs) {
            ASSERT_EQ(inputs.size(), 2u);
            auto* typedBox = qobject_cast<QLineEdit*>(inputs[c.typedBox]);
            auto* otherBox = qobject_cast<QLineEdit*>(inputs[c.typedBox == Seconds ? Frames : Seconds]);
            ASSERT_TRUE(typedBox && otherBox);
            // Connected after the boxes have received their opening texts, so that filling is not
            // counted.
            QObject::connect(typedBox, &QLineEdit::textChanged, [&] { ++typedWrites; });
            QObject::connect(otherBox, &QLineEdit::textChanged, [&] { ++otherWrites; });
            Platform::Ui::setControlText(typedBox, c.typed);
            typedText = Platform::Ui::controlText(typedBox);
            otherText = Platform::Ui::controlText(otherBox);
            Platform::Ui::pressDialogCommand(window, 2);
        }));
        EXPECT_EQ(otherText, c.other);
        EXPECT_EQ(typedText, c.typed);
        EXPECT_EQ(typedWrites, 1);
        EXPECT_EQ(otherWrites, 1);
        EXPECT_EQ(frames, 7) << "cancel writes nothing";
    }
}

// The frame count given fills the seconds box before the dialog shows.
TEST_F(FrameLengthDialogTest, OpensWithBothBoxesInStep)
{
    struct Case {
        std::int32_t rate;
        std::int32_t scale;
        std::int32_t frames;
        const wchar_t* seconds;
    };
    // The seconds follow from frames * scale / rate: 30 * 1001 / 30000 is 1.001 and 100 / 25 is 4,
    // written without trailing zeros.
    for (const auto& c : {Case{30000, 1001, 30, L"1.001"}, Case{30, 1, 0, L"0"}, Case{25, 1, 100, L"4"}}) {
        std::int32_t frames = c.frames;
        std::vector<std::wstring> shown;
        run(c.rate, c.scale, frames, nullptr, [&](QDialog& window, const std::vector<QWidget*>& inputs) {
            for (QWidget* input : inputs) {
                shown.push_back(Platform::Ui::controlText(input));
            }
            Platform::Ui::pressDialogCommand(window, 2);
        });
        EXPECT_EQ(shown, (std::vector<std::wstring>{c.seconds, std::to_wstring(c.frames)})) << c.frames;
    }
}

// Letters in the seconds box empty the frames box; OK stops at the seconds
// box, the first item, and shows its range under it.
TEST_F(FrameLengthDialogTest, LettersInTheSecondsBoxAreRefusedThere)
{
    std::int32_t frames = 30;
    bool stayedOpen = false;
    std::wstring framesText;
    std::wstring toolTip;
    Platform::Ui::ControlRect control;
    Platform::Ui::ScreenRect tip;
    EXPECT_FALSE(run(30000, 1001, frames, nullptr, [&](QDialog& window, const std::vector<QWidget*>& inputs) {
        Platform::Ui::setControlText(inputs[Seconds], L"abc");
        framesText = Platform::Ui::controlText(inputs[Frames]);
        control = Platform::Ui::controlScreenRect(inputs[Seconds]);
        Platform::Ui::pressDialogCommand(window, 6);
        stayedOpen = window.isVisible();
        // A hidden tip reads as empty text, so an old message cannot pass. The expected bound is
        // 2000000000 * 1001 / 30000, about 66733333.33.
        toolTip = Window::ToolTips::isShown() ? Window::ToolTips::getText() : L"";
        tip = Window::ToolTips::getWindow()->rect();
        // The refused OK leaves the dialog open, so the driver still has to cancel it or show()
        // would not return.
        Platform::Ui::pressDialogCommand(window, 2);
    }));
    EXPECT_EQ(framesText, L"");
    EXPECT_TRUE(stayedOpen);
    // The upper bound is 2000000000 frames at the rate.
    EXPECT_EQ(toolTip.rfind(L"値が不正です (0 - 66733333.3", 0), 0u) << std::string(toolTip.begin(), toolTip.end());
    EXPECT_EQ(tip.x, control.x);
    // The tip starts one pixel below the bottom edge of the box.
    EXPECT_EQ(tip.y, control.y + control.height + 1);
    EXPECT_EQ(frames, 30);
}

// OK gives the frames box's value and the state of the stretch box, which starts ticked.
TEST_F(FrameLengthDialogTest, OkGivesFramesAndStretchFlag)
{
    struct Case {
        bool untick;
        bool stretch;
    };
    for (const auto& c : {Case{false, true}, Case{true, false}}) {
        std::int32_t frames = 0;
        // Starting from the opposite of the expected value shows that OK really wrote the flag.
        bool stretch = !c.stretch;
        bool initiallyTicked = false;
        EXPECT_TRUE(run(30, 1, frames, &stretch, [&](QDialog& window, const std::vector<QWidget*>& inputs) {
            ASSERT_EQ(inputs.size(), 3u);
            auto* box = qobject_cast<QCheckBox*>(inputs[Stretch]);
            ASSERT_NE(box, nullptr);
            initiallyTicked = box->isChecked();
            if (c.untick) {
                box->click();
            }
            // Only the seconds box is typed into; the 60 frames come from the conversion 2 * 30 /
            // 1.
            Platform::Ui::setControlText(inputs[Seconds], L"2");
            Platform::Ui::pressDialogCommand(window, 6);
        }));
        EXPECT_TRUE(initiallyTicked);
        EXPECT_EQ(frames, 60);
        EXPECT_EQ(stretch, c.stretch);
    }
}

}  // namespace
