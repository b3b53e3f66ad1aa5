/*
 * Runs a modal dialog built from a list of items and commands. Callers add these first, then call
 * create, which blocks until the dialog ends and returns true only if it was accepted. The init
 * message leads to layout, which measures the items, sizes and places the window and then creates
 * the controls. Button messages come back through dialogProc: accepting submits the items in
 * order, cancelling ends without submitting, and ids from 10000 run commands. Control handles are
 * valid only while the dialog runs, but the items and their values stay until the template is
 * destroyed.
 */
#include "dialog/DialogTemplate.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "dialog/DialogItemKinds.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/ModalWindowScope.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"

namespace Dialog {

namespace {

// Text height from the latest layout, shared by all dialogs; 0 until the first one has been laid
// out.
std::int32_t rememberedLineHeight = 0;

constexpr std::size_t kCaptionLength = 127;

// Without a settings service, Enter does not submit.
bool enterSubmitEnabled()
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return settings && settings->enableEnterSubmit != 0;
}

}  // namespace

DialogTemplate::~DialogTemplate()
{
    // Actions may hold pointers to items, so they are destroyed while the items still exist.
    commands.clear();
    items.clear();
}

bool DialogTemplate::onMessage(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    return messageHandler ? messageHandler(window, message) : false;
}

void DialogTemplate::onInitDialog(QWidget*) {}

// Without an owner the main window is used; if there is no window service either, the dialog runs
// with a null owner.
bool DialogTemplate::create(std::int32_t width_, Platform::Ui::Window* owner)
{
    if (owner == nullptr) {
        if (auto* windows = System::Singleton<::Window::WindowService>::getInstance()) {
            owner = windows->getMainWindow();
        }
    }
    return createOver(width_, owner ? owner->widget() : nullptr);
}

bool DialogTemplate::createOver(std::int32_t width_, QWidget* owner)
{
    if (::Window::ToolTips::isShown()) {
        ::Window::ToolTips::hide();
    }
    const ::Window::ModalWindowScope modal;
    width = width_;
    // layout only ever raises height, so it starts from 0 here; otherwise a reopened dialog could
    // not become lower than last time. width starts from the caller's value, which is therefore a
    // minimum.
    height = 0;
    std::wstring caption = translateDialogText(title);
    if (caption.size() > kCaptionLength) {
        caption.resize(kCaptionLength);
    }
    owner_ = owner;
    Platform::Ui::DialogWindow dialog(
        owner, caption, [this](QWidget* window, const Platform::Ui::DialogMessage& message) {
            return dialogProc(window, message);
        });
    int result = 0;
    // An exception from a handler or a command must also clear the owner and the item handles
    // before it travels on, just as the normal path below does.
    try {
        result = dialog.run();
    } catch (...) {
        owner_ = nullptr;
        forgetControls();
        throw;
    }
    owner_ = nullptr;
    forgetControls();
    // Three outcomes: -1 means the dialog could not run and throws, 0 is a cancel, and the 1
    // passed to DialogWindow::end is an accept.
    if (result == -1) {
        throw System::makeException("Dialog::DialogTemplate::create", "Platform::Ui::DialogWindow::run() failed.");
    }
    return result != 0;
}

void DialogTemplate::forgetControls()
{
    // The controls went with the dialog; an item must not reach them afterwards.
    for (const auto& item : items) {
        item->hwnd = nullptr;
    }
}

// Stops at the first item that refuses, so later items are not asked. Items before it have already
// stored their new values, even if the user then cancels.
bool DialogTemplate::submitAll()
{
    for (const auto& item : items) {
        if (!item->submit()) {
            return false;
        }
    }
    return true;
}

bool DialogTemplate::dialogProc(QWidget* window, const Platform::Ui::DialogMessage& message)
{
    using namespace Platform::Ui;
    switch (message.message) {
    case kWmInitDialog:
        layout(window);
        return true;
    case kWmCommand:
        // Id 1 is what Enter sends, 2 is Esc or cancel, and 6 is the visible OK button. Keeping 1
        // and 6 apart lets noEnterSubmit disable Enter while the button still works. onMessage
        // gets these ids even when an item refused.
        switch (message.id) {
        case 1:
            if (!noEnterSubmit && submitAll()) {
                DialogWindow::end(window, 1);
            }
            return onMessage(window, message);
        case 2:
            DialogWindow::end(window, 0);
            return onMessage(window, message);
        case 6:
            if (submitAll()) {
                DialogWindow::end(window, 1);
            }
            return onMessage(window, message);
        default: break;
        }
        // The id maps back to the index: 10002 is commands[2]. Ids past the end of the list go on
        // to onMessage.
        if (message.id >= 10000 && static_cast<std::size_t>(message.id - 10000) < commands.size()) {
            const Command& command = commands[static_cast<std::size_t>(message.id - 10000)];
            if (!command.action) {
                throw System::makeException("Dialog::DialogTemplate::dialogProc", "command action is empty.");
            }
            // Only the click runs it, not the button's other notifications.
            if (message.code == kBnClicked) {
                // Works on a copy, because the action may add commands, and a growing vector would
                // move or destroy the function while it runs.
                const auto action = command.action;
                action();
            }
            return false;
        }
        return onMessage(window, message);
    case kWmNotify:
        for (const auto& item : items) {
            if (item->hwnd != nullptr && item->hwnd == message.control) {
                return item->notify(message);
            }
        }
        return onMessage(window, message);
    default: return onMessage(window, message);
    }
}

// Works in two passes over the items: the first measures and adds up sizes, the second creates
// controls with the same spacing. The window is sized and placed between them. A change to a
// margin in one pass must be matched in the other.
void DialogTemplate::layout(QWidget* window)
{
    using Platform::Ui::DialogWindow;
    const Platform::Ui::DialogFontSpec font = dialogFont();
    Platform::Ui::setControlFont(window, font);
    const std::int32_t lineHeight_ = DialogWindow::textHeight(font, L"!#@/");
    rememberedLineHeight = lineHeight_;
    // A text height of 16 gives a row of 20, and standard buttons are 4 rows wide, so 80.
    const std::int32_t row = lineHeight_ != 0 ? lineHeight_ + 4 : 0;

    if (items.size() >= 2) {
        okButton = true;
    }
    // 18 is the top margin of 12 plus the 6 between the last item and the bottom margin. One item
    // of height 20 gives 44: it spans 12 to 32, leaving 12 below. With a button row the client
    // height is 44 + 12 + 20 = 76.
    std::int32_t y = 18;
    std::int32_t widest = 300;
    std::int32_t labelWidth = 0;
    for (const auto& item : items) {
        item->measure(font);
        widest = std::max(widest, item->width);
        // A single item of ordinary height gets no OK button by default, but one that sets its own
        // height does.
        if (item->height != 0) {
            okButton = true;
        } else {
            item->height = row;
        }
        y += item->height + 6;
        if (item->label != nullptr && item->label[0] != L'\0') {
            labelWidth = std::max(labelWidth, DialogWindow::textWidth(font, translateDialogText(item->label)));
        }
    }
    std::int32_t noteWidth = 0;
    if (note != nullptr) {
        noteWidth = DialogWindow::textWidth(font, translateDialogText(note));
    }
    // A nonzero mode overrides the choice made above: 1 shows the closing buttons, other values
    // hide them. Mode 3 also centres the dialog and turns Enter off further down.
    if (buttonMode != 0) {
        okButton = buttonMode == 1;
    }
    const bool buttonRow = okButton || !commands.empty() || note != nullptr;
    const std::int32_t clientHeight = buttonRow ? y + 12 + row : y;
    const std::int32_t labelColumn = labelWidth > 0 ? labelWidth + 8 : 0;
    // OK and キャンセル close the row at its right end; the note and the commands fill it from the left.
    const std::int32_t closing = okButton ? 2 * (4 * row + 12) : 0;
    std::int32_t rowWidth = note != nullptr ? noteWidth + 24 : 12;
    for (const Command& command : commands) {
        if (command.text != nullptr) {
            rowWidth += (command.width != 0 ? command.width : 4 * row) + 12;
        }
    }
    // The 24 is a margin of 12 on each side. With row 20, widest 300, a label column of 58 and one
    // standard command, the items need 382 and the button row 104 + 184 = 288, so the client is
    // 382 wide.
    const std::int32_t clientWidth = std::max(widest + 24 + labelColumn, rowWidth + closing);
    width = std::max(width, clientWidth);
    height = std::max(height, clientHeight);
    if (okButton || buttonMode == 3) {
        centred = true;
        noEnterSubmit = buttonMode == 3 || !enterSubmitEnabled();
    }

    DialogWindow::setClientSize(window, width, height);
    int outerWidth = 0;
    int outerHeight = 0;
    DialogWindow::frameSize(window, width, height, outerWidth, outerHeight);
    const Platform::Ui::ControlRect owner = Platform::Ui::ownerWindowRect(owner_);
    const int ownerRight = owner.x + owner.width;
    const int ownerBottom = owner.y + owner.height;
    if (centred) {
        // An owner at x = 100 and 800 wide with a dialog 400 wide gives (100 + 900 - 400) / 2 =
        // 300, leaving 200 on each side.
        DialogWindow::moveWindow(window, (owner.x + ownerRight - outerWidth) / 2,
                                 (owner.y + ownerBottom - outerHeight) / 2);
    } else {
        // A dialog that is not centred opens at the pointer, or where the active popup menu was
        // opened. The limits pull it back from the owner's right and bottom edges only.
        Platform::Ui::ScreenPoint anchor = Platform::Ui::cursorPosition();
        if (::Window::PopupMenu::active) {
            anchor = {::Window::PopupMenu::position.x, ::Window::PopupMenu::position.y};
        }
        DialogWindow::moveWindow(window, std::min(anchor.x, ownerRight - outerWidth),
                                 std::min(anchor.y, ownerBottom - outerHeight));
    }

    y = 12;
    for (const auto& item : items) {
        const bool labelled = item->label != nullptr && item->label[0] != L'\0';
        if (labelled) {
            DialogItem::createControl(window, L"Static", Platform::Ui::kSsCenterImage, item->label, 0, 12, y,
                                      labelColumn, row);
        }
        const std::int32_t x = labelled ? 12 + labelColumn : 12;
        const std::int32_t w = std::max(0, width - 24 - (labelled ? labelColumn : 0));
        item->create(window, x, y, w, item->height);
        y += item->height + 6;
    }
    const std::int32_t buttonTop = y + 6;
    std::int32_t next = 12;
    if (note != nullptr) {
        DialogItem::createControl(window, L"Static", 0, note, 0, 12, buttonTop, noteWidth, row);
        next = noteWidth + 24;
    }
    for (const Command& command : commands) {
        // A command without text gets no button here but keeps its id, so another control, such as
        // a file item's button, can trigger it.
        if (command.text == nullptr) {
            continue;
        }
        const std::int32_t buttonWidth = command.width != 0 ? command.width : 4 * row;
        const std::int32_t x = std::min(next, width - closing - buttonWidth - 12);
        DialogItem::createControl(window, L"Button", Platform::Ui::kWsTabStop | Platform::Ui::kBsVCenter,
                                  command.text, command.id, x, buttonTop, buttonWidth, row);
        next += buttonWidth + 12;
    }
    if (okButton) {
        // キャンセル ends the dialog as Esc and the close box do: nothing is written.
        const std::int32_t cancelX = std::max(12, width - 4 * row - 12);
        DialogItem::createControl(window, L"Button", Platform::Ui::kWsTabStop | Platform::Ui::kBsVCenter, L"OK", 6,
                                  std::max(12, cancelX - 4 * row - 12), buttonTop, 4 * row, row);
        DialogItem::createControl(window, L"Button", Platform::Ui::kWsTabStop | Platform::Ui::kBsVCenter,
                                  L"キャンセル", 2, cancelX, buttonTop, 4 * row, row);
    }
    // Called last, so an override finds the item controls already created.
    onInitDialog(window);
}

// The id is 10000 plus the position in the list, and dialogProc relies on that: removing or
// reordering commands would make buttons run the wrong action.
std::int32_t DialogTemplate::addCommand(const wchar_t* text, std::function<void()> action, std::int32_t width_)
{
    Command command;
    command.text = text;
    command.action = std::move(action);
    command.width = width_;
    command.id = 10000 + static_cast<std::int32_t>(commands.size());
    commands.push_back(std::move(command));
    return commands.back().id;
}

std::int32_t DialogTemplate::lineHeight()
{
    return rememberedLineHeight;
}

}  // namespace Dialog

namespace Dialog {

// The order of the add calls sets the order on screen and the order in which items are submitted.
DialogItemText* DialogTemplate::addText(const std::wstring& text, bool required)
{
    return add<DialogItemText>(L"名前", text, required);
}

DialogItemMoveFrameText* DialogTemplate::addMoveFrameText(const wchar_t* label, const std::wstring& text)
{
    return add<DialogItemMoveFrameText>(label, text);
}

DialogItemNameComboBox* DialogTemplate::addNameComboBox(const wchar_t* label, const std::wstring& text)
{
    return add<DialogItemNameComboBox>(label, text, true);
}

DialogItemNameComboBox* DialogTemplate::addLabelComboBox(const std::wstring& text)
{
    return add<DialogItemNameComboBox>(L"ラベル", text, false);
}

DialogItemNameFolderComboBox* DialogTemplate::addLabelFolderComboBox(const std::wstring& text)
{
    return add<DialogItemNameFolderComboBox>(L"ラベル", text, false);
}

DialogItemInteger* DialogTemplate::addInteger(const wchar_t* label, std::int32_t value, std::int32_t minimum,
                                              std::int32_t maximum)
{
    return add<DialogItemInteger>(label, value, minimum, maximum);
}

DialogItemNumber* DialogTemplate::addNumber(const wchar_t* label, double value, double minimum, double maximum)
{
    return add<DialogItemNumber>(label, value, minimum, maximum);
}

DialogItemNumber* DialogTemplate::addNumber(const wchar_t* label, float value, float minimum, float maximum)
{
    // Widening a float to double is exact, so value and bounds keep their relation, but 0.1f
    // arrives as about 0.1000000015.
    return add<DialogItemNumber>(label, static_cast<double>(value), static_cast<double>(minimum),
                                 static_cast<double>(maximum));
}

DialogItemListBox* DialogTemplate::addListBox(const wchar_t* label, std::int32_t selected)
{
    return add<DialogItemListBox>(label, selected);
}

DialogItemStatic* DialogTemplate::addStatic(const std::wstring& text)
{
    // A single space counts as a label in layout, so the text lines up with the other controls.
    // The null label in addStaticFullWidth lets the text start at the left margin.
    return add<DialogItemStatic>(L" ", text);
}

DialogItemStatic* DialogTemplate::addStaticFullWidth(const std::wstring& text)
{
    return add<DialogItemStatic>(nullptr, text);
}

DialogItemMargin* DialogTemplate::addMargin(std::int32_t height_)
{
    return add<DialogItemMargin>(height_);
}

DialogItemSeparator* DialogTemplate::addSeparator()
{
    return add<DialogItemSeparator>();
}

DialogItemConfirmButton* DialogTemplate::addConfirmButton(const wchar_t* okText, const wchar_t* cancelText)
{
    // measure gives this item its own height, so layout adds the template's OK and キャンセル as well
    // unless buttonMode is something other than 0 and 1.
    return add<DialogItemConfirmButton>(okText, cancelText);
}

DialogItemImageSize* DialogTemplate::addImageSize(const wchar_t* label, std::int32_t width_, std::int32_t height_)
{
    // required is true by default; a caller that clears it before create lets an empty edit mean 0
    // despite the lower bound of 32.
    return add<DialogItemImageSize>(label, width_, height_, 32, 16384);
}

}  // namespace Dialog
