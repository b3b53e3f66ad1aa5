/*
 * Implements three dialog rows: a check box, a field that captures a shortcut key, and a
 * hexadecimal colour edit with a swatch. Each takes its value in the constructor and shows it in
 * the control that create makes. The check box and the colour read the control back on submit,
 * while the key field changes its code as keys arrive and has nothing left to store.
 */
#include "dialog/DialogItemCheckBox.h"

#include <cstdio>
#include <exception>

#include "platform/ui/VirtualKey.h"
#include "window/Shortcut.h"

namespace Dialog {

DialogItemCheckBox::DialogItemCheckBox(const wchar_t* label_, const std::wstring& caption_, bool checkState_)
    : caption(caption_), checkState(checkState_)
{
    label = label_;
}

void DialogItemCheckBox::create(QWidget* parent, int x, int y, int w, int h)
{
    hwnd = createControl(parent, L"Button", Platform::Ui::kWsTabStop | Platform::Ui::kBsAutoCheckBox, caption.c_str(),
                         0, x, y, w, h);
    if (!enabled) {
        Platform::Ui::enableControl(hwnd, false);
    }
    Platform::Ui::setChecked(hwnd, checkState);
}

bool DialogItemCheckBox::submit()
{
    checkState = Platform::Ui::isChecked(hwnd);
    return true;
}

// Does nothing, so a change to checkState after create does not reach the control.
void DialogItemCheckBox::update() {}

DialogItemKeyCode::DialogItemKeyCode(const wchar_t* label_, std::int32_t code_) : code(code_)
{
    label = label_;
}

void DialogItemKeyCode::create(QWidget* parent, int x, int y, int w, int h)
{
    using namespace Platform::Ui;
    hwnd = createControl(parent, L"Edit", kWsBorder | kWsTabStop, nullptr, 0, x, y, w, h);
    disableInputMethod(hwnd);
    setCueBanner(hwnd, translateDialogText(L"キーを入力してください"));
    subclass.registerProc(hwnd, [this](::Window::Subclass&, QWidget* window, const DialogMessage& message) {
        switch (message.message) {
        case kWmSetFocus:
            // Only the shown text is emptied; code stays, and losing the focus without a key
            // writes its name back through update.
            setControlText(window, L"");
            return false;
        case kWmKillFocus:
            update();
            return false;
        case kWmKeyDown:
        case kWmSysKeyDown:
            // Tab, Return and Escape too: the field takes every key before the dialog.
            onKeyDown(message.key);
            return true;
        case kWmContextMenu:
        case kWmKeyUp:
        case kWmSysKeyUp:
        case kWmChar: return true;
        case kWmRButtonUp:
            // Zeroed before the focus goes, because losing the focus runs update, which shows the
            // name of the current code.
            code = 0;
            removeFocus(window);
            return true;
        case kWmLButtonDown:
            removeFocus(window);
            return true;
        default: return false;
        }
    });
    update();
}

bool DialogItemKeyCode::submit()
{
    return true;
}

void DialogItemKeyCode::update()
{
    Platform::Ui::setControlText(hwnd, ::Window::Shortcut::getCodeName(code));
}

void DialogItemKeyCode::onKeyDown(int virtualKey)
{
    switch (virtualKey) {
    case 2:  // the right button's key clears
        code = 0;
        [[fallthrough]];
    case 1:
    case 27: Platform::Ui::removeFocus(hwnd); return;
    // Shift, Ctrl and Alt pressed alone leave the capture waiting; their state is read below when
    // the key they go with arrives.
    case 16:
    case 17:
    case 18: return;
    default: break;
    }
    std::int32_t modifiers = 0;
    if (Platform::Ui::isKeyDown(17)) {
        modifiers |= ::Window::kShortcutCtrl;
    }
    if (Platform::Ui::isKeyDown(16)) {
        modifiers |= ::Window::kShortcutShift;
    }
    if (Platform::Ui::isKeyDown(18)) {
        modifiers |= ::Window::kShortcutAlt;
    }
    // The key fills bits 0 to 11 and the modifiers lie above, so they can be joined: Ctrl with S
    // is 0x53 | 0x4000 = 0x4053. A key without an entry in the name table gives 0, which also
    // drops the modifiers and the previous shortcut.
    const std::int32_t key = virtualKey & 0xFFF;
    const auto& names = ::Window::Shortcut::keyNameTable();
    code = names.count(key) != 0 ? key | modifiers : 0;
    update();
}

DialogItemColor::DialogItemColor(const wchar_t* label_, const Media::ColorF& color_) : color(color_)
{
    label = label_;
}

void DialogItemColor::create(QWidget* parent, int x, int y, int w, int h)
{
    using namespace Platform::Ui;
    // The edit leaves room for a square swatch and a gap of 4: with w 200 and h 20 it is 176 wide
    // and the swatch starts at x + 180.
    hwnd = createControl(parent, L"Edit", kWsBorder | kWsTabStop | kEsAutoHScroll, nullptr, 0, x, y, w - h - 4, h);
    swatch = createControl(parent, L"Static", kWsBorder | kSsOwnerDraw, nullptr, 0, x + w - h, y, h, h);
    if (!enabled) {
        enableControl(hwnd, false);
        enableControl(swatch, false);
    }
    hook(hwnd);
    disableInputMethod(hwnd);
    std::wstring text;
    // Zero alpha is shown as empty text, which parseColor reads back as the default colour.
    if (color.a > 0.0f) {
        const Media::RGB8 rgb = Media::convertColorToRGB8(color);
        wchar_t digits[8];
        std::swprintf(digits, 8, L"%02x%02x%02x", rgb.r, rgb.g, rgb.b);
        text = digits;
    }
    setControlText(hwnd, text);
    if (cueBanner != nullptr) {
        setCueBanner(hwnd, translateDialogText(cueBanner));
    }
}

bool DialogItemColor::parseColor(QWidget* edit)
{
    const std::wstring text = Platform::Ui::controlText(edit);
    if (text.empty()) {
        color = {};
        return true;
    }
    // A refusal leaves color as it was: "ff8000" passes, "#ff8000" fails with seven characters.
    if (text.size() != 6 || text.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) {
        return false;
    }
    try {
        color = Media::parseColor(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool DialogItemColor::submit()
{
    if (!parseColor(hwnd)) {
        showInvalidToolTip(hwnd);
        return false;
    }
    return true;
}

}  // namespace Dialog
