/*
 * Runs real dialog items through a live dialog and checks what each one accepts, stores and shows.
 * Every test adds items to a dialog, registers a driver with `setDialogDriver`, then calls
 * `create` or `show`, during which the driver types, clicks and presses commands. Command 6 is OK,
 * which closes the window only when the input is accepted, and command 2 ends the dialog without
 * accepting. Drivers write what they see into locals captured by reference, so those locals mean
 * something only once `create` or `show` has returned. Plain text-in, result-out checks are rows
 * of one table; behaviour that needs keys, geometry or two dialogs has a test of its own.
 */
#include "dialog/DialogItemKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "dialog/DialogTemplate.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/ToolTips.h"

// After the program's headers: the toolkit defines words they use.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

using Dialog::DialogTemplate;

// Six significant digits hide float rounding and drop trailing zeros: 128/255 gives "0.501961" and
// 1.0 gives "1".
std::wstring number(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.6g", value);
    return text;
}

// One row: an item made by `make`, the text typed into its main control, and
// what OK then gives: accepted, and the stored value as text when accepted or
// else the tooltip shown.
struct KindCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    // The pointer it gives is read again after the dialog has closed, so the template passed in
    // must outlive that use.
    std::function<Dialog::DialogItem*(DialogTemplate&)> make;
    std::wstring typed;
    bool accepted;
    // Called only for accepted rows; a refused row carries a reader that never runs.
    std::function<std::wstring(Dialog::DialogItem*)> value;
    std::wstring expected;
};

// Cases print by name, not as raw bytes.
void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

// Wraps a reader for one item class so that all rows share one function type. The cast is
// unchecked: `Item` must be the class that the same row's `make` adds, or the reader works on the
// wrong type.
template <class Item>
std::function<std::wstring(Dialog::DialogItem*)> read(std::function<std::wstring(Item&)> reader)
{
    return [reader](Dialog::DialogItem* item) { return reader(*static_cast<Item*>(item)); };
}

// These readers and the message strings below are initialized at run time in the order they are
// written, and `kCases` copies them, so they must stay above the table.
const auto kText = read<Dialog::DialogItemText>([](auto& item) { return item.text; });
const auto kCombo = read<Dialog::DialogItemComboBox>([](auto& item) { return item.text; });
const auto kInteger = read<Dialog::DialogItemInteger>([](auto& item) { return std::to_wstring(item.value); });
const auto kNumber = read<Dialog::DialogItemNumber>([](auto& item) { return number(item.value); });
// The four channels in the order r, g, b, a. Typing ff8000 gives "1,0.501961,0,1": 0x80 is 128,
// and 128/255 is 0.501961; the alpha of 1 is not typed.
const auto kColor = read<Dialog::DialogItemColor>([](auto& item) {
    return number(item.color.r) + L"," + number(item.color.g) + L"," + number(item.color.b) + L"," +
           number(item.color.a);
});
// Shows both numbers although the table types only one: 1280 typed over 640x480 reads "1280x480",
// so the text goes to the width and the height stays.
const auto kSize = read<Dialog::DialogItemImageSize>(
    [](auto& item) { return std::to_wstring(item.widthValue) + L"x" + std::to_wstring(item.heightValue); });

// The factories return lambdas that capture by value, because the item is made much later, in the
// test body, when the factory's own arguments are gone.
auto text(bool required)
{
    return [required](DialogTemplate& d) { return d.addText(L"x", required); };
}
auto moveFrame()
{
    return [](DialogTemplate& d) { return d.addMoveFrameText(L"移動", L"1"); };
}
auto name()
{
    return [](DialogTemplate& d) { return d.addNameComboBox(L"名前", L"x"); };
}
auto folder()
{
    return [](DialogTemplate& d) { return d.addLabelFolderComboBox(L"x"); };
}
// No integer row expects the starting 7, so reading it back would mean that the typed text never
// reached the value.
auto integer(int min, int max)
{
    return [min, max](DialogTemplate& d) { return d.addInteger(L"数", 7, min, max); };
}
auto real(double min, double max)
{
    return [min, max](DialogTemplate& d) { return d.addNumber(L"数", 0.5, min, max); };
}
// Starts as opaque blue, which differs from both accepted colour results in the table.
auto color()
{
    return [](DialogTemplate& d) {
        return d.add<Dialog::DialogItemColor>(L"色", Media::ColorF{0.0f, 0.0f, 1.0f, 1.0f});
    };
}
// `required` is set on the item itself, before the dialog is created.
auto size(bool required)
{
    return [required](DialogTemplate& d) {
        auto* item = d.addImageSize(L"サイズ", 640, 480);
        item->required = required;
        return item;
    };
}

const std::wstring kInvalid = L"値が不正です";
const std::wstring kRequired = L"必須項目です";
// Compared with the tooltip character by character, so the runs of spaces count too.
const std::wstring kBadName = L"使用できない文字が含まれています   \\ / :*? \"'<>|%=,.";
// Differs from the name message by leaving out the backslash, which a folder may contain as a
// separator: a\b is accepted there.
const std::wstring kBadFolderName = L"使用できない文字が含まれています   / :*? \"'<>|%=,.";
// The answer to a misplaced separator: a backslash at the start, at the end or doubled.
const std::wstring kBadFormat = L"フォーマットが正しくありません";

// The rows probe the edges of each rule. Integers take the leading digits, so "12abc" stores 12,
// while 99999999999 is beyond the 32-bit maximum of 2147483647 and must be refused rather than
// wrapped. 1e400 is beyond the largest double, and "nan" compares false with both bounds, so a
// test for "below min or above max" alone would let it through. Move times take either a number
// with digits on both sides of the point or whole frames: "1.5" and "30f" pass, "1.5f" does not.
const KindCase kCases[] = {
    {"TextRequiredEmpty", text(true), L"", false, kText, kRequired},
    {"TextOptionalEmpty", text(false), L"", true, kText, L""},
    {"TextKept", text(true), L"名前 a", true, kText, L"名前 a"},
    {"MoveSeconds", moveFrame(), L"10", true, kText, L"10"},
    {"MoveFraction", moveFrame(), L"1.5", true, kText, L"1.5"},
    {"MoveTwoDecimals", moveFrame(), L"12.25", true, kText, L"12.25"},
    {"MoveFrames", moveFrame(), L"30f", true, kText, L"30f"},
    {"MoveTrailingPoint", moveFrame(), L"1.", false, kText, kInvalid},
    {"MoveLeadingPoint", moveFrame(), L".5", false, kText, kInvalid},
    {"MoveOnlyF", moveFrame(), L"f", false, kText, kInvalid},
    {"MoveSpaceBeforeF", moveFrame(), L"10 f", false, kText, kInvalid},
    {"MoveFractionFrames", moveFrame(), L"1.5f", false, kText, kInvalid},
    {"NamePoint", name(), L"a.b", false, kCombo, kBadName},
    {"NameEquals", name(), L"a=b", false, kCombo, kBadName},
    {"NameSpaces", name(), L"a b", true, kCombo, L"a b"},
    {"NameJapanese", name(), L"日本語", true, kCombo, L"日本語"},
    {"NameRequired", name(), L"", false, kCombo, kRequired},
    {"FolderJoined", folder(), L"a\\b", true, kCombo, L"a\\b"},
    {"FolderEmpty", folder(), L"", true, kCombo, L""},
    {"FolderLeading", folder(), L"\\a", false, kCombo, kBadFormat},
    {"FolderTrailing", folder(), L"a\\", false, kCombo, kBadFormat},
    {"FolderDouble", folder(), L"a\\\\b", false, kCombo, kBadFormat},
    {"FolderPoint", folder(), L"a.b", false, kCombo, kBadFolderName},
    {"IntegerAboveRange", integer(0, 100), L"101", false, kInteger, L"値が不正です (0 - 100)"},
    {"IntegerAtMax", integer(0, 100), L"100", true, kInteger, L"100"},
    {"IntegerAtMin", integer(0, 100), L"0", true, kInteger, L"0"},
    {"IntegerDigitsThenLetters", integer(0, 100), L"12abc", true, kInteger, L"12"},
    {"IntegerEmpty", integer(0, 100), L"", false, kInteger, L"値が不正です (0 - 100)"},
    {"IntegerLetters", integer(0, 100), L"abc", false, kInteger, L"値が不正です (0 - 100)"},
    {"IntegerBeyond32Bits", integer(-3600, 3600), L"99999999999", false, kInteger,
     L"値が不正です (-3600 - 3600)"},
    {"IntegerNegative", integer(-3600, 3600), L"-3600", true, kInteger, L"-3600"},
    {"NumberTrimmedPrefix", real(0.0, 10.0), L" 2.5x ", true, kNumber, L"2.5"},
    {"NumberOverflow", real(0.0, 10.0), L"1e400", false, kNumber, L"値が不正です (0 - 10)"},
    {"NumberNaN", real(0.0, 10.0), L"nan", false, kNumber, L"値が不正です (0 - 10)"},
    {"NumberEmpty", real(0.0, 10.0), L"", false, kNumber, L"値が不正です (0 - 10)"},
    {"NumberLetters", real(0.0, 10.0), L"abc", false, kNumber, L"値が不正です (0 - 10)"},
    {"NumberOutOfRangeStored", real(-1.5, 0.25), L"3", false, kNumber, L"値が不正です (-1.5 - 0.25)"},
    {"ColorOrange", color(), L"ff8000", true, kColor, L"1,0.501961,0,1"},
    {"ColorEmptyTransparent", color(), L"", true, kColor, L"0,0,0,0"},
    {"ColorThreeDigits", color(), L"fff", false, kColor, kInvalid},
    {"ColorBadDigit", color(), L"gg0000", false, kColor, kInvalid},
    {"SizeRequiredEmpty", size(true), L"", false, kSize, L"値が不正です (32 - 16384)"},
    {"SizeOptionalEmpty", size(false), L"", true, kSize, L"0x480"},
    {"SizeTooSmall", size(true), L"31", false, kSize, L"値が不正です (32 - 16384)"},
    {"SizeKept", size(true), L"1280", true, kSize, L"1280x480"},
};

// The parameter is mixed in through `WithParamInterface` because the fixture already brings the
// test base class, which `TestWithParam` would add a second time.
class DialogItemKindTest : public DialogTest::DialogFixture, public testing::WithParamInterface<KindCase> {};

// Types into the live control, presses OK and takes a window that is still visible as a refusal.
// The tooltip is noted at that moment, and the comparisons wait until `create` has returned.
TEST_P(DialogItemKindTest, TypedTextGivesAcceptanceValueAndToolTip)
{
    const KindCase& c = GetParam();
    DialogTemplate dialog;
    Dialog::DialogItem* item = c.make(dialog);
    bool refused = false;
    std::wstring toolTip;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        Platform::Ui::setControlText(item->hwnd, c.typed);
        Platform::Ui::pressDialogCommand(window, 6);
        refused = window.isVisible();
        // Read before command 2 ends the dialog; no tooltip counts as empty text, which is what
        // accepted rows must show.
        toolTip = Window::ToolTips::isShown() ? Window::ToolTips::getText() : L"";
        // An accepted dialog has closed already; a refused one has to be ended here so that
        // `create` can return.
        if (refused) {
            Platform::Ui::pressDialogCommand(window, 2);
        }
    });
    EXPECT_EQ(dialog.create(0, &owner), c.accepted);
    // Two signs of acceptance must agree: the result of `create`, and the window closing on the
    // first OK.
    EXPECT_EQ(!refused, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(c.value(item), c.expected);
        EXPECT_EQ(toolTip, L"");
    } else {
        EXPECT_EQ(toolTip, c.expected);
    }
}

// Names each case after its row, so a failure reads as .../MoveOnlyF instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, DialogItemKindTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Kept apart from the parameterized suite, since these tests have no row to read.
class DialogItemTest : public DialogTest::DialogFixture {};

// A refusal's tooltip stands one pixel below the control's lower left corner for three seconds;
// the refused number is stored all the same.
TEST_F(DialogItemTest, RefusalToolTipBelowControlForThreeSeconds)
{
    DialogTemplate dialog;
    auto* item = dialog.addInteger(L"数", 7, 0, 100);
    Platform::Ui::ControlRect control;
    Platform::Ui::ScreenRect tip;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        Platform::Ui::setControlText(item->hwnd, L"150");
        // Taken in screen coordinates while the dialog is up, to compare with the tooltip's
        // rectangle.
        control = Platform::Ui::controlScreenRect(item->hwnd);
        Platform::Ui::pressDialogCommand(window, 6);
        tip = Window::ToolTips::getWindow()->rect();
        Platform::Ui::pressDialogCommand(window, 2);
    });
    EXPECT_FALSE(dialog.create(0, &owner));
    // 150 has replaced the starting 7 although `create` returned false, so a caller must check
    // that result before using `value`.
    EXPECT_EQ(item->value, 150);
    EXPECT_EQ(tip.x, control.x);
    // A control at y 40 with height 20 puts the tooltip at y 61.
    EXPECT_EQ(tip.y, control.y + control.height + 1);
    EXPECT_EQ(Window::ToolTips::getDuration(), 3000);
    EXPECT_EQ(armedPeriod(), 3000);
}

// Typed keys: with bounds of at least 0 only digits enter the edit; a negative
// bound lifts the digit filter, so the minus (and anything else) goes in.
TEST_F(DialogItemTest, IntegerEditTakesMinusOnlyWithNegativeBounds)
{
    // The same four keys go in both times: a minimum of 0 leaves "12" of them, and -3600 lets all
    // through as "-1a2".
    for (const auto& [min, expected] : {std::pair{0, std::wstring(L"12")}, std::pair{-3600, std::wstring(L"-1a2")}}) {
        DialogTemplate dialog;
        auto* item = dialog.addInteger(L"数", 0, min, 3600);
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            // Removes the starting 0, which would otherwise stand among the typed characters.
            Platform::Ui::setControlText(item->hwnd, L"");
            item->hwnd->setFocus();
            for (int key : {Qt::Key_Minus, Qt::Key_1, Qt::Key_A, Qt::Key_2}) {
                // An edit inserts the event's text, not its key code. For minus and digits the Qt
                // key value equals the character; `Key_A` equals the capital letter, so the small
                // one is given by hand.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key == Qt::Key_A ? 'a' : key)));
                QApplication::sendEvent(item->hwnd, &press);
            }
            EXPECT_EQ(Platform::Ui::controlText(item->hwnd), expected) << min;
            Platform::Ui::pressDialogCommand(window, 2);
        });
        dialog.create(0, &owner);
    }
}

// A drop-down list whose selection is cleared keeps the previous choice; choices are found by exact text.
TEST_F(DialogItemTest, ListBoxKeepsSelectionWhenCleared)
{
    DialogTemplate dialog;
    // Starts on choice 1, so the 2 seen later can only come from the lookup; choices count from 0.
    auto* list = dialog.addListBox(L"種類", 1);
    for (const wchar_t* choice : {L"一", L"二", L"三"}) {
        list->addItem(choice);
    }
    list->selectByText(L"三");
    EXPECT_EQ(list->selected, 2);
    // A text that matches no choice leaves the selection where it was.
    list->selectByText(L"四");
    EXPECT_EQ(list->selected, 2);
    int shownChoice = -1;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        shownChoice = Platform::Ui::currentChoice(list->hwnd);
        // -1 clears the control's selection; OK must then leave `selected` at 2 and not store -1.
        Platform::Ui::setCurrentChoice(list->hwnd, -1);
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.create(0, &owner));
    EXPECT_EQ(shownChoice, 2);
    EXPECT_EQ(list->selected, 2);
}

// A check box created ticked reads ticked after OK when left alone, and unticked after a click.
TEST_F(DialogItemTest, CheckBoxReadsItsState)
{
    for (bool click : {false, true}) {
        DialogTemplate dialog;
        auto* box = dialog.add<Dialog::DialogItemCheckBox>(L"設定", L"有効", true);
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            if (click) {
                // `click()` acts like the user's click and flips the box from its ticked start.
                static_cast<QAbstractButton*>(box->hwnd)->click();
            }
            Platform::Ui::pressDialogCommand(window, 6);
        });
        EXPECT_TRUE(dialog.create(0, &owner));
        EXPECT_EQ(box->checkState, !click);
    }
}

// The combo box refills its choices on update and shows the text; the user's pick becomes the text.
TEST_F(DialogItemTest, ComboBoxRefillsAndTakesPickedChoice)
{
    DialogTemplate dialog;
    auto* combo = dialog.addNameComboBox(L"名前", L"a");
    combo->addItem(L"古い");
    // Assigns the whole vector, so the choice added earlier is gone and does not sit in front of
    // the new ones.
    combo->fillChoices = [](std::vector<std::wstring>& choices) { choices = {L"甲", L"乙"}; };
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        combo->update();
        // Index 1 refers to the refilled list, so `update` has to come first.
        Platform::Ui::setCurrentChoice(combo->hwnd, 1);
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.create(0, &owner));
    EXPECT_EQ(combo->choices, (std::vector<std::wstring>{L"甲", L"乙"}));
    EXPECT_EQ(combo->text, L"乙");
}

// The key field: keys typed while it has the focus become the code and its name.
class KeyCodeTest : public DialogTest::DialogFixture {
protected:
    // A copy of what the driver saw, which outlives the dialog and its field.
    struct Result {
        std::int32_t code = 0;
        std::wstring shown;
        bool dialogOpen = false;
    };

    // Sends the keys to the field, then reads code, text and whether the dialog is still up.
    Result press(std::int32_t initial, std::vector<std::pair<int, int>> keys)
    {
        DialogTemplate dialog;
        auto* field = dialog.add<Dialog::DialogItemKeyCode>(L"キー", initial);
        Result result;
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            field->hwnd->setFocus();
            for (const auto& [key, modifiers] : keys) {
                QKeyEvent down(QEvent::KeyPress, key, static_cast<Qt::KeyboardModifiers>(modifiers));
                QApplication::sendEvent(field->hwnd, &down);
                QKeyEvent up(QEvent::KeyRelease, key, static_cast<Qt::KeyboardModifiers>(modifiers));
                QApplication::sendEvent(field->hwnd, &up);
            }
            // Read before the dialog ends and without pressing OK: the field updates `code` as the
            // keys arrive.
            result.code = field->code;
            result.shown = Platform::Ui::controlText(field->hwnd);
            // Must come before command 2, which closes the window in any case.
            result.dialogOpen = window.isVisible();
            Platform::Ui::pressDialogCommand(window, 2);
        });
        dialog.create(0, &owner);
        return result;
    }
};

TEST_F(KeyCodeTest, KeysBecomeCodeAndName)
{
    const Result chord = press(0, {{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}});
    // Ctrl and Shift together set 0x6000 above the key, and S is 83 or 0x53, so the code is
    // 0x6053.
    EXPECT_EQ(chord.code, 0x6000 | 83);
    EXPECT_EQ(chord.shown, L"Ctrl+Shift+S");

    // A modifier pressed by itself is no key yet, so the starting code survives.
    const Result ctrlAlone = press(0x4000 | 'A', {{Qt::Key_Control, Qt::ControlModifier}});
    EXPECT_EQ(ctrlAlone.code, 0x4000 | 'A');

    // Keys the dialog would take (Return, Tab) belong to the field.
    const Result enter = press(0, {{Qt::Key_Return, Qt::NoModifier}});
    EXPECT_EQ(enter.code, 13);
    // Return was stored as 13 and did not act as OK.
    EXPECT_TRUE(enter.dialogOpen);

    const Result tab = press(0, {{Qt::Key_Tab, Qt::NoModifier}});
    EXPECT_EQ(tab.code, 9);
    EXPECT_EQ(tab.shown, L"Tab");

    const Result alt = press(0, {{Qt::Key_F, Qt::AltModifier}});
    // Alt sets 0x1000 and F is 0x46, which makes 0x1046.
    EXPECT_EQ(alt.code, 0x1000 | 'F');
    EXPECT_EQ(alt.shown, L"Alt+F");

    // Escape only ends the capture: the dialog stays and the key is kept.
    const Result escape = press('B', {{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_EQ(escape.code, 'B');
    EXPECT_TRUE(escape.dialogOpen);
    EXPECT_EQ(escape.shown, L"B");
}

TEST_F(KeyCodeTest, KeyWithoutNameStoresNothing)
{
    // Virtual key 12 (Clear) has no name.
    const Result unnamed = press('C', {{Qt::Key_Clear, Qt::NoModifier}});
    // The starting C is lost too: an unnamed key empties the field, whereas Escape or a lone
    // modifier keeps the old key.
    EXPECT_EQ(unnamed.code, 0);
    EXPECT_EQ(unnamed.shown, L"");
}

TEST_F(KeyCodeTest, RightClickClearsTheKey)
{
    DialogTemplate dialog;
    auto* field = dialog.add<Dialog::DialogItemKeyCode>(L"キー", 0x4000 | 'S');
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // Only the release is sent, so clearing does not depend on a press seen before it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(field->hwnd, &release);
        // Ends with OK to show that the cleared key is accepted as a result and the old one does
        // not come back.
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.create(0, &owner));
    EXPECT_EQ(field->code, 0);
}

}  // namespace

#include "dialog/InputNameComboBoxDialog.h"

namespace {

// A layout name that would leave its folder is refused; the dialog stays until a plain name is typed.
TEST_F(DialogItemTest, NameDialogKeepsNamesInsideTheirFolder)
{
    Dialog::InputNameComboBoxDialog dialog(L"レイアウト名", L"", {L"標準"});
    std::vector<std::wstring> refusals;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // This dialog builds its own controls, so the combo box is looked up in the window instead
        // of through an item pointer.
        QWidget* combo = Platform::Ui::dialogInputs(window).at(0);
        // The typed texts include a step to the parent folder, a subfolder, the parent itself and
        // a drive prefix. One that was wrongly accepted would close the window and be missing from
        // `refusals`.
        for (const wchar_t* typed : {L"../outside", L"sub/name", L"..", L"C:name", L""}) {
            Platform::Ui::setControlText(combo, typed);
            Platform::Ui::pressDialogCommand(window, 6);
            if (window.isVisible()) {
                refusals.push_back(typed);
            }
        }
        Platform::Ui::setControlText(combo, L"作業 2");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.show());
    EXPECT_EQ(refusals.size(), 5u);
    EXPECT_EQ(dialog.getText(), L"作業 2");
    EXPECT_TRUE(dialog.okButton);
}

}  // namespace

namespace {

// Not required, an emptied width stores 0; the next showing leaves that edit
// empty so its cue text shows, while the height keeps its number.
TEST_F(DialogItemTest, OptionalImageSizeShowsCueForZero)
{
    DialogTemplate first;
    auto* size = first.addImageSize(L"サイズ", 640, 480);
    size->required = false;
    size->widthCue = L"自動";
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        Platform::Ui::setControlText(size->widthEdit, L"");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    // Stops here on failure, because the second dialog is built from the numbers this one stored.
    ASSERT_TRUE(first.create(0, &owner));
    ASSERT_EQ(size->widthValue, 0);

    DialogTemplate second;
    // Passes on the stored 0 and 480, as a caller would when showing the dialog again.
    auto* again = second.addImageSize(L"サイズ", size->widthValue, size->heightValue);
    again->required = false;
    again->widthCue = L"自動";
    QString widthText;
    QString widthCue;
    QString heightText;
    // Starts true, so the false expected at the end has to come from `readInput`.
    bool read = true;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        auto* edit = static_cast<QLineEdit*>(again->widthEdit);
        widthText = edit->text();
        widthCue = edit->placeholderText();
        heightText = static_cast<QLineEdit*>(again->heightEdit)->text();
        std::int32_t w = 0;
        std::int32_t h = 0;
        read = again->readInput(w, h);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    second.create(0, &owner);
    EXPECT_EQ(widthText, QString());
    EXPECT_EQ(widthCue, QStringLiteral("自動"));
    EXPECT_EQ(heightText, QStringLiteral("480"));
    // The live reader wants both numbers.
    EXPECT_FALSE(read);
}

// The live reader takes leading numbers without a range check.
TEST_F(DialogItemTest, ImageSizeLiveReaderIgnoresRange)
{
    DialogTemplate dialog;
    auto* size = dialog.addImageSize(L"サイズ", 640, 480);
    std::int32_t w = 0;
    std::int32_t h = 0;
    // Starts false, so the true expected at the end has to come from `readInput`.
    bool read = false;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        // 8 is below and 99999 above the 32 to 16384 that OK enforces, so the test leaves with
        // command 2.
        Platform::Ui::setControlText(size->widthEdit, L"8");
        Platform::Ui::setControlText(size->heightEdit, L"99999");
        read = size->readInput(w, h);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    dialog.create(0, &owner);
    EXPECT_TRUE(read);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 99999);
}

// A static with an icon grows by the icon and its gap; the text starts after the icon.
TEST_F(DialogItemTest, StaticWithIconMeasuresAndPlacesIcon)
{
    DialogTemplate dialog;
    auto* plain = dialog.addStaticFullWidth(L"確認してください");
    // The same text as the plain item, so any difference in size or place comes from the icon
    // alone.
    auto* withIcon = dialog.addStaticFullWidth(L"確認してください");
    // Set after adding but before `create`, so the measured size takes the icon into account.
    withIcon->icon = Platform::Ui::MessageBoxIcon::Warning;
    withIcon->iconScale = 2.0f;
    QRect plainRect;
    QRect textRect;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        plainRect = plain->hwnd->geometry();
        textRect = withIcon->hwnd->geometry();
        Platform::Ui::pressDialogCommand(window, 2);
    });
    dialog.create(0, &owner);
    // With a plain text 100 wide and 20 high, scale 2 gives an icon of 40, a width of 100 + 40 + 6
    // = 146 and a height of 40.
    EXPECT_EQ(withIcon->iconSize, 2 * plain->height);
    EXPECT_EQ(withIcon->width, plain->width + withIcon->iconSize + 6);
    EXPECT_EQ(withIcon->height, withIcon->iconSize);
    // The control holds the text only, so its left edge moves right by the icon and the gap of 6,
    // while its height follows the icon.
    EXPECT_EQ(textRect.left(), plainRect.left() + withIcon->iconSize + 6);
    EXPECT_EQ(textRect.height(), withIcon->iconSize);
}

}  // namespace
