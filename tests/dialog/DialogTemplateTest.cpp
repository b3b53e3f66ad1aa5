/*
 * Opens real dialogs built from DialogTemplate and checks their layout, placement, keys, commands
 * and outcome. A test fills a template with items and commands, installs a driver with
 * setDialogDriver, then calls create, during which the driver acts on the live QDialog. The driver
 * must be installed first and must bring the dialog to an end, because create returns only
 * afterwards. For layout, run copies the placed geometry into a Shown, and the table test works
 * out the same figures from font metrics. The other tests drive refusal, command ids, messages,
 * owner state, exceptions and focus.
 */
#include "dialog/DialogTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "dialog/DialogItemKinds.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/PopupMenu.h"

// After the program's headers: the toolkit defines words they use.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace dialog_template_test {

namespace {

// What the layout placed, read from the real dialog while it runs.
struct Shown {
    QRect client;
    QPoint position;
    std::vector<QRect> inputs;
    std::vector<QRect> labels;
    bool hasOk = false;
    QRect ok;
    bool hasCancel = false;
    QRect cancel;
    std::wstring cancelText;
    std::vector<QRect> commandButtons;
    bool acceptedByReturn = false;
};

// Line height of the dialogs' font, measured here on its own.
int rowHeight()
{
    // Starts from the application font and overrides only what the spec sets: a pixel height of 0
    // or an empty family keeps the application's value. A font 16 pixels high gives a row of 20.
    const Platform::Ui::DialogFontSpec spec = Dialog::dialogFont();
    QFont font = QApplication::font();
    if (spec.pixelHeight > 0) {
        font.setPixelSize(spec.pixelHeight);
    }
    if (!spec.family.empty()) {
        font.setFamily(QString::fromStdWString(spec.family));
    }
    return QFontMetrics(font).height() + 4;
}

// Measured by the platform's helper in the dialog font, so expected label and note widths follow
// whatever font the machine has.
int labelWidth(const wchar_t* text)
{
    return Platform::Ui::DialogWindow::textWidth(Dialog::dialogFont(), text);
}

class DialogTemplateTest : public DialogTest::DialogFixture {
protected:
    // Runs the dialog: the driver reads the layout, presses Return and, when
    // the dialog is still up, Escape.
    Shown run(Dialog::DialogTemplate& dialog, int width = 0)
    {
        // The driver writes into this local by reference, so create has to run before the function
        // returns.
        Shown shown;
        Platform::Ui::setDialogDriver([&shown](QDialog& window) {
            shown.client = window.geometry();
            shown.position = window.frameGeometry().topLeft();
            for (QWidget* input : Platform::Ui::dialogInputs(window)) {
                shown.inputs.push_back(input->geometry());
            }
            // children() lists direct children only. Ids below 10000, such as 6 for OK and 2 for
            // キャンセル, are kept out of commandButtons and looked up by id further down.
            for (QObject* child : window.children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                if (widget && widget->inherits("QLabel") && Platform::Ui::controlId(widget) == 0) {
                    shown.labels.push_back(widget->geometry());
                }
                auto* button = qobject_cast<QPushButton*>(child);
                if (button && Platform::Ui::controlId(button) >= 10000) {
                    shown.commandButtons.push_back(button->geometry());
                }
            }
            if (QWidget* ok = Platform::Ui::findDialogControl(window, 6)) {
                shown.hasOk = true;
                shown.ok = ok->geometry();
            }
            if (QWidget* cancel = Platform::Ui::findDialogControl(window, 2)) {
                shown.hasCancel = true;
                shown.cancel = cancel->geometry();
                shown.cancelText = Platform::Ui::controlText(cancel);
            }
            Platform::Ui::sendDialogKey(window, Qt::Key_Return, Qt::NoModifier);
            // Read before Escape is sent, as a dialog hidden by Escape would otherwise count as
            // accepted.
            shown.acceptedByReturn = !window.isVisible();
            // Without this a dialog that refuses Return would stay up and create would not come
            // back.
            if (window.isVisible()) {
                Platform::Ui::sendDialogKey(window, Qt::Key_Escape, Qt::NoModifier);
            }
        });
        const bool accepted = dialog.create(width, &owner);
        // A default QRect is empty, so an untouched Shown fails here rather than comparing zeros
        // later.
        EXPECT_FALSE(shown.client.isEmpty()) << "the driver did not run";
        EXPECT_EQ(accepted, shown.acceptedByReturn);
        return shown;
    }

};

// One row of the layout table: a dialog's make-up and what the layout must give it.
struct LayoutCase {
    const char* name;
    // Items: a positive height adds a margin of it, 0 an integer field; labels by position.
    std::vector<int> heights;
    // May be shorter than heights. A missing entry, nullptr and an empty string all mean no label,
    // while a single space counts as one.
    std::vector<const wchar_t*> labels;
    const wchar_t* note;
    int commands;
    // In the table, 0 gives OK and キャンセル for two items or for an item with its own height, but not
    // for one integer field; 1 gives them even for one field; 2 withholds them from three; 3
    // withholds them too, yet centres the dialog and refuses Return.
    int buttonMode;
    // Matters where the dialog has an OK button: Return then accepts with 1 and is refused with 0.
    // Dialogs of modes 0 and 2 without OK accept Return even with 0.
    int enterSubmit;
    // A lower limit for the client width, not a fixed size; 0 leaves the width to the contents.
    int givenWidth;
    bool ok;
    bool centred;
    bool enterAccepts;
};

// Cases print by name, not as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class DialogLayoutTest : public DialogTemplateTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(DialogLayoutTest, ClientRectanglesButtonsPlacementAndEnter)
{
    const LayoutCase& c = GetParam();
    settings().enableEnterSubmit = c.enterSubmit;
    Dialog::DialogTemplate dialog;
    dialog.title = L"配置";
    dialog.note = c.note;
    dialog.buttonMode = c.buttonMode;
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
        // The cast gives both arms of the conditional the base type, so the label can be set in
        // one place for either kind of item.
        Dialog::DialogItem* item = c.heights[i] > 0 ? static_cast<Dialog::DialogItem*>(dialog.addMargin(c.heights[i]))
                                                    : dialog.addInteger(nullptr, 1, 0, 10);
        item->label = i < c.labels.size() ? c.labels[i] : nullptr;
    }
    for (int i = 0; i < c.commands; ++i) {
        dialog.addCommand(L"追加", [] {});
    }
    const Shown shown = run(dialog, c.givenWidth);

    // From here the expected figures are built from the case and the font alone, without asking
    // the dialog. The examples below take a row height r of 20.
    const int r = rowHeight();
    int widestLabel = 0;
    for (const wchar_t* label : c.labels) {
        if (label != nullptr && label[0] != L'\0') {
            widestLabel = std::max(widestLabel, labelWidth(label));
        }
    }
    // A gap of 8 follows the widest label: a label 50 wide gives a column of 58. With no label
    // there is no column and no gap.
    const int column = widestLabel > 0 ? widestLabel + 8 : 0;
    int itemsHeight = 0;
    for (int h : c.heights) {
        itemsHeight += (h > 0 ? h : r) + 6;
    }
    const bool buttonRow = c.ok || c.commands > 0 || c.note != nullptr;
    const int noteWidth = c.note != nullptr ? labelWidth(c.note) : 0;
    // OK and キャンセル close the button row; the note and the commands before them never overlap them.
    const int closing = c.ok ? 2 * (4 * r + 12) : 0;
    // Each button takes 4 * r + 12, which is 92. Two commands after a note, with OK and キャンセル,
    // need noteWidth + 24 + 184 + 184.
    const int rowWidth = (c.note != nullptr ? noteWidth + 24 : 12) + c.commands * (4 * r + 12) + closing;
    // 324 is a margin of 12 on each side plus 300 for the input, so a column of 58 asks for 382.
    // The widest of the three demands wins.
    const int clientWidth = std::max({c.givenWidth, 324 + column, rowWidth});
    // Two fields and a button row give 18 + 52 + 32 = 102. One field without buttons gives 18 + 26
    // = 44, which is the row with 12 above and below.
    const int clientHeight = 18 + itemsHeight + (buttonRow ? 12 + r : 0);
    EXPECT_EQ(shown.client.width(), clientWidth);
    EXPECT_EQ(shown.client.height(), clientHeight);
    // create leaves the final size in the template;
    // PointerPlacementUsesMenuPointAndStopsAtOwnerEdges relies on that.
    EXPECT_EQ(dialog.width, clientWidth);
    EXPECT_EQ(dialog.height, clientHeight);

    // Integer fields sit in the input column, one row high, one below the other.
    int y = 12;
    // Counted apart from i, because margins take up height but have no input control.
    std::size_t input = 0;
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
        const bool labelled = i < c.labels.size() && c.labels[i] != nullptr && c.labels[i][0] != L'\0';
        if (c.heights[i] == 0) {
            ASSERT_LT(input, shown.inputs.size());
            // An unlabelled field takes over the label column instead of leaving it blank. In a
            // client 382 wide with a column of 58, a labelled input starts at 70 and is 300 wide,
            // an unlabelled one starts at 12 and is 358 wide.
            const int x = labelled ? 12 + column : 12;
            EXPECT_EQ(shown.inputs[input], QRect(x, y, clientWidth - 12 - x, r)) << "item " << i;
            ++input;
        }
        y += (c.heights[i] > 0 ? c.heights[i] : r) + 6;
    }
    // Catches inputs beyond those the case asked for.
    EXPECT_EQ(input, shown.inputs.size());

    // Each item already left 6 below itself, so 6 more makes a gap of 12. Two fields end with y at
    // 64, the buttons start at 70 and end at 90, and 12 remain below.
    const int buttonTop = y + 6;
    EXPECT_EQ(shown.hasOk, c.ok);
    EXPECT_EQ(shown.hasCancel, c.ok);
    EXPECT_EQ(dialog.okButton, c.ok);
    if (c.ok) {
        // Placed from the right edge: at a width of 382, キャンセル starts at 290 and OK at 198,
        // leaving 12 between them.
        EXPECT_EQ(shown.cancel, QRect(clientWidth - 4 * r - 12, buttonTop, 4 * r, r));
        EXPECT_EQ(shown.ok, QRect(clientWidth - 2 * (4 * r + 12), buttonTop, 4 * r, r));
        EXPECT_EQ(shown.cancelText, L"キャンセル");
    }
    // Has to stop on a mismatch, as the loop below would pass unnoticed on an empty list.
    ASSERT_EQ(shown.commandButtons.size(), static_cast<std::size_t>(c.commands));
    int next = c.note != nullptr ? noteWidth + 24 : 12;
    for (const QRect& button : shown.commandButtons) {
        // The cap keeps a command clear of the closing buttons. In the tightest case, a client
        // exactly rowWidth wide, it equals the last command's own place.
        EXPECT_EQ(button, QRect(std::min(next, clientWidth - closing - 4 * r - 12), buttonTop, 4 * r, r));
        next += 4 * r + 12;
    }

    EXPECT_EQ(dialog.centred, c.centred);
    if (c.centred) {
        // Half the sum of the opposite edges less the size: a client 324 wide starts at (1200 -
        // 324) / 2 = 438.
        EXPECT_EQ(shown.position, QPoint((100 + 1100 - clientWidth) / 2, (50 + 750 - clientHeight) / 2));
    } else {
        // The case sets no pointer position itself, so this point must already be in force when
        // the test starts.
        EXPECT_EQ(shown.position, QPoint(300, 200));
    }
    EXPECT_EQ(shown.acceptedByReturn, c.enterAccepts);
}

// Wider than 幅, so it sets the column for both rows and shows that the widest label counts, not
// the first.
const wchar_t* const kLong = L"とても長いラベルの名前です";

// Each row singles out one rule. The centred flag equals ok except in mode 3, which centres
// without OK. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogLayoutTest,
    testing::Values(
        LayoutCase{"OneItemNoOk", {0}, {}, nullptr, 0, 0, 0, 0, false, false, true},
        LayoutCase{"TwoItemsOkCentredEnterRefused", {0, 0}, {L"幅", kLong}, nullptr, 0, 0, 0, 0, true, true, false},
        LayoutCase{"TwoItemsEnterSubmitOn", {0, 0}, {}, nullptr, 0, 0, 1, 0, true, true, true},
        LayoutCase{"ModeNeverOkAtPointer", {0, 0, 0}, {}, nullptr, 0, 2, 0, 0, false, false, true},
        LayoutCase{"OwnHeightForcesOk", {40}, {}, nullptr, 0, 0, 0, 0, true, true, false},
        LayoutCase{"ModeAlwaysOkOneItem", {0}, {}, nullptr, 0, 1, 1, 0, true, true, true},
        LayoutCase{"ModeOwnButtonsCentredNoEnter", {0}, {}, nullptr, 0, 3, 1, 0, false, true, false},
        LayoutCase{"SpaceLabelOpensColumn", {0, 0}, {L" ", nullptr}, nullptr, 0, 0, 1, 0, true, true, true},
        LayoutCase{"GivenWidthWins", {0}, {}, nullptr, 0, 0, 0, 600, false, false, true},
        LayoutCase{"NoteAndCommandsMakeButtonRow", {0}, {}, L"注記です", 2, 0, 0, 0, false, false, true},
        LayoutCase{"CommandsBeforeOkAndCancel", {0, 0}, {}, L"注記です", 2, 0, 0, 0, true, true, false}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Opened from a context menu's command, the dialog opens where the menu opened,
// pulled back so that it ends at the owner's right and bottom edges.
TEST_F(DialogTemplateTest, PointerPlacementUsesMenuPointAndStopsAtOwnerEdges)
{
    struct Case {
        bool fromMenu;
        int x;
        int y;
    };
    // With an owner ending at 1100 and a dialog 324 wide, x = 1090 is pulled back to 776 while 150
    // stays. The point (0, 0) shows that nothing pushes the dialog right or down.
    for (const Case c : {Case{true, 150, 120}, Case{false, 1090, 740}, Case{false, 0, 0}}) {
        Dialog::DialogTemplate dialog;
        // A single integer field keeps OK away; with OK the dialog would be centred and ignore the
        // point.
        dialog.addInteger(nullptr, 1, 0, 10);
        Window::PopupMenu::active = c.fromMenu;
        Window::PopupMenu::position = {c.x, c.y};
        if (!c.fromMenu) {
            Platform::Ui::setCursorPosition(c.x, c.y);
        }
        const Shown shown = run(dialog);
        // The flag is static and would steer the placement of dialogs opened by later tests.
        Window::PopupMenu::active = false;
        // The owner's window rectangle, frame included, is the limit.
        const QRect o = owner.widget()->frameGeometry();
        EXPECT_EQ(shown.position, QPoint(std::min(c.x, o.x() + o.width() - dialog.width),
                                         std::min(c.y, o.y() + o.height() - dialog.height)))
            << c.x << "," << c.y;
    }
}

// Return submits every item in order and stops at the first refusal; the
// dialog stays open and later items keep their values.
TEST_F(DialogTemplateTest, RefusingItemKeepsDialogOpenAndStopsSubmitting)
{
    settings().enableEnterSubmit = 1;
    Dialog::DialogTemplate dialog;
    auto* first = dialog.addInteger(L"一", 1, 0, 10);
    auto* second = dialog.addInteger(L"二", 2, 0, 10);
    bool stayedOpen = false;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        const auto inputs = Platform::Ui::dialogInputs(window);
        // 11 is above the maximum of 10, so the first press of 6 is refused and the window stays.
        // After the change to 9 both items pass and the second press closes it.
        Platform::Ui::setControlText(inputs[0], L"11");
        Platform::Ui::setControlText(inputs[1], L"3");
        Platform::Ui::pressDialogCommand(window, 6);
        stayedOpen = window.isVisible();
        Platform::Ui::setControlText(inputs[0], L"9");
        Platform::Ui::pressDialogCommand(window, 6);
    });
    EXPECT_TRUE(dialog.create(0, &owner));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(first->value, 9);
    EXPECT_EQ(second->value, 3);
}

// Commands get ids from 10000; one without text makes no button but its id still runs it.
TEST_F(DialogTemplateTest, CommandsRunByIdWithOrWithoutButton)
{
    Dialog::DialogTemplate dialog;
    dialog.addInteger(nullptr, 1, 0, 10);
    std::vector<int> ran;
    EXPECT_EQ(dialog.addCommand(L"参照", [&] { ran.push_back(0); }), 10000);
    EXPECT_EQ(dialog.addCommand(nullptr, [&] { ran.push_back(1); }), 10001);
    // Starts as true so that the check fails if the driver never runs.
    bool hiddenHasButton = true;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        hiddenHasButton = Platform::Ui::findDialogControl(window, 10001) != nullptr;
        // Pressed in the reverse of the order they were added, so {1, 0} proves that the id picks
        // the command. Neither command closes the dialog; 2 does.
        Platform::Ui::pressDialogCommand(window, 10001);
        Platform::Ui::pressDialogCommand(window, 10000);
        Platform::Ui::pressDialogCommand(window, 2);
    });
    EXPECT_FALSE(dialog.create(0, &owner));
    EXPECT_FALSE(hiddenHasButton);
    EXPECT_EQ(ran, (std::vector<int>{1, 0}));
}

// The close box cancels like Escape; messages the dialog does not consume reach the handler.
TEST_F(DialogTemplateTest, CloseBoxCancelsAndMessagesReachHandler)
{
    Dialog::DialogTemplate dialog;
    dialog.addInteger(nullptr, 1, 0, 10);
    std::vector<int> commands;
    dialog.messageHandler = [&](QWidget*, const Platform::Ui::DialogMessage& message) {
        if (message.message == Platform::Ui::kWmCommand) {
            // Packs the notification code above the id, so one int identifies both.
            commands.push_back(message.code << 16 | message.id);
        }
        // False leaves the message unconsumed, and the dialog goes on handling it; the close still
        // has to cancel.
        return false;
    };
    Platform::Ui::setDialogDriver([&commands](QDialog& window) {
        // Drops whatever arrived before the driver started, leaving only what the typing and the
        // close cause.
        commands.clear();
        Platform::Ui::setControlText(Platform::Ui::dialogInputs(window)[0], L"4");
        window.close();
    });
    EXPECT_FALSE(dialog.create(0, &owner));
    // Typing sends the update and change notifications of the edit (id 0), then the close sends 2.
    std::erase_if(commands, [](int command) { return command >> 16 == Platform::Ui::kEnSetFocus; });
    // The edit's id is 0, so its entries are the bare code shifted by 16; the close has code 0 and
    // shows as plain 2.
    EXPECT_EQ(commands, (std::vector<int>{Platform::Ui::kEnUpdate << 16, Platform::Ui::kEnChange << 16, 2}));
}

// While the dialog runs the owner takes no input; afterwards it does again.
TEST_F(DialogTemplateTest, OwnerDisabledOnlyWhileDialogRuns)
{
    Dialog::DialogTemplate dialog;
    dialog.addInteger(nullptr, 1, 0, 10);
    std::vector<bool> enabled;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        enabled.push_back(owner.isEnabled());
        Platform::Ui::pressDialogCommand(window, 2);
    });
    dialog.create(0, &owner);
    // The whole vector is compared, so this also proves that the driver ran exactly once.
    EXPECT_EQ(enabled, std::vector<bool>{false});
    EXPECT_TRUE(owner.isEnabled());
}

}  // namespace

namespace {

// An exception raised while the dialog runs ends it and comes out of create; the windows take input again.
TEST_F(DialogTemplateTest, ExceptionInDialogEndsItAndPropagates)
{
    // The same outcome is required from two sources: a command's function, and an item's message
    // hook while a key is handled.
    for (const bool fromHook : {false, true}) {
        Dialog::DialogTemplate dialog;
        auto* item = dialog.addInteger(nullptr, 1, 0, 10);
        const int id = dialog.addCommand(L"壊す", [] { throw std::runtime_error("not found effect."); });
        item->messageHook = [fromHook](QWidget*, const Platform::Ui::DialogMessage& message) {
            if (fromHook && message.message == Platform::Ui::kWmKeyDown) {
                throw std::runtime_error("not found effect.");
            }
            return false;
        };
        Platform::Ui::setDialogDriver([&](QDialog& window) {
            if (fromHook) {
                // sendEvent delivers the key before it returns, so the hook meets the key-down
                // before the driver goes on.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
                QApplication::sendEvent(item->hwnd, &press);
            } else {
                Platform::Ui::pressDialogCommand(window, id);
            }
            // Nothing after the failure reaches the items.
            Platform::Ui::pressDialogCommand(window, 6);
        });
        EXPECT_THROW(dialog.create(0, &owner), std::runtime_error);
        // Still the value given to addInteger: the press of 6 after the failure stored nothing.
        EXPECT_EQ(item->value, 1);
        // The item outlives its control, so the handle must be cleared even when create leaves by
        // an exception.
        EXPECT_EQ(item->hwnd, nullptr);
        EXPECT_TRUE(owner.isEnabled());
    }
}

}  // namespace

namespace {

// With Enter not accepting, the keyboard still reaches OK: Return presses the focused button.
TEST_F(DialogTemplateTest, ReturnPressesFocusedButton)
{
    // Two items bring an OK button, and with the setting at 0 Return in a field does not accept,
    // so the focused button is the only way left for the key.
    settings().enableEnterSubmit = 0;
    Dialog::DialogTemplate dialog;
    auto* first = dialog.addInteger(L"幅", 1, 0, 10);
    dialog.addInteger(L"高さ", 2, 0, 10);
    bool openAfterReturnInField = false;
    Platform::Ui::setDialogDriver([&](QDialog& window) {
        Platform::Ui::setControlText(first->hwnd, L"8");
        first->hwnd->setFocus();
        Platform::Ui::sendDialogKey(window, Qt::Key_Return, Qt::NoModifier);
        openAfterReturnInField = window.isVisible();
        // Only the focus changes between the two Return keys, so the different result comes from
        // it.
        Platform::Ui::findDialogControl(window, 6)->setFocus();
        Platform::Ui::sendDialogKey(window, Qt::Key_Return, Qt::NoModifier);
    });
    EXPECT_TRUE(dialog.create(0, &owner));
    EXPECT_TRUE(openAfterReturnInField);
    EXPECT_EQ(first->value, 8);
}

}  // namespace

}  // namespace dialog_template_test
