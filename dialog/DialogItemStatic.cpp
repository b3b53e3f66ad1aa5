/*
 * Supplies the parts of a dialog that hold no input: texts, a scrolling read-only text, a pair of
 * closing buttons, blank space and a line. Their submit returns true, so they never hold up OK.
 * Where a part has its own size, measure or the constructor sets it before the dialog's layout
 * reads width and height and passes the resulting rectangle to create.
 */
#include "dialog/DialogItemStatic.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"

namespace Dialog {

DialogItemStatic::DialogItemStatic(const wchar_t* label_, const std::wstring& text_) : text(text_)
{
    label = label_;
}

// With a text height of 16 and iconScale 2, iconSize is 32 and the width grows by 38. A border
// makes the text 24 high, and the icon then raises the height to 32. create relies on the iconSize
// computed here.
void DialogItemStatic::measure(const Platform::Ui::DialogFontSpec& font)
{
    const int textWidth = Platform::Ui::DialogWindow::textWidth(font, text);
    const int textHeight = Platform::Ui::DialogWindow::textHeight(font, text);
    iconSize = static_cast<std::int32_t>(std::round(static_cast<float>(textHeight) * iconScale));
    width = textWidth;
    height = textHeight + ((style & Platform::Ui::kWsBorder) != 0 ? 8 : 0);
    if (icon != Platform::Ui::MessageBoxIcon::None) {
        width += iconSize + 6;
        height = std::max(height, iconSize);
    }
}

void DialogItemStatic::create(QWidget* parent, int x, int y, int w, int h)
{
    if (icon != Platform::Ui::MessageBoxIcon::None) {
        QWidget* image = createControl(parent, L"Static", Platform::Ui::kSsIcon | Platform::Ui::kSsRealSizeControl,
                                       nullptr, 0, x, y, iconSize, iconSize);
        Platform::Ui::setStaticIcon(image, icon, iconSize);
        x += iconSize + 6;
        h = std::max(h, iconSize);
    }
    // A verbatim text is held back here and set on the finished control, which keeps it out of the
    // language table.
    hwnd = createControl(parent, L"Static", style | Platform::Ui::kSsCenterImage, verbatim ? L"" : text.c_str(), 0, x,
                         y, w, h);
    if (verbatim) {
        Platform::Ui::setControlText(hwnd, text);
    }
    if (bold) {
        Platform::Ui::setControlFont(hwnd, dialogFont(true));
    }
}

bool DialogItemStatic::submit()
{
    return true;
}

void DialogItemStatic::update() {}

DialogItemStaticText::DialogItemStaticText(const wchar_t* label_, const std::wstring& text_) : text(text_)
{
    label = label_;
}

void DialogItemStaticText::create(QWidget* parent, int x, int y, int w, int h)
{
    using namespace Platform::Ui;
    hwnd = createControl(parent, L"Edit",
                         kWsBorder | kWsTabStop | kEsReadOnly | kEsMultiLine | kEsAutoVScroll | kEsAutoHScroll,
                         nullptr, 0, x, y, w, h);
    if (!enabled) {
        enableControl(hwnd, false);
    }
    setControlText(hwnd, text);
    subclass.registerProc(hwnd, [](::Window::Subclass&, QWidget* window, const DialogMessage& message) {
        if (message.message == kWmSetFocus) {
            // Focus by Tab would select the whole text.
            clearSelection(window);
            return false;
        }
        if (message.message == kWmMouseWheel) {
            // A wheel notch is 120 units and turning away from the user is positive, hence the
            // negative divisor: delta -240 gives 2 lines, delta 120 gives -1.
            scrollLines(window, message.delta / -120);
            return true;
        }
        return false;
    });
}

bool DialogItemStaticText::submit()
{
    return true;
}

void DialogItemStaticText::update() {}

DialogItemConfirmButton::DialogItemConfirmButton(const wchar_t* okText_, const wchar_t* cancelText_)
    : okText(okText_), cancelText(cancelText_)
{
}

// Both buttons get 32 pixels of padding, and one more cancelWidth is reserved as the gap between
// them. Texts of 60 and 40 give cancelWidth 72 and width 60 + 144 + 32 = 236. create then makes OK
// 92 wide and puts cancel at x + 164. In a wider row only OK grows.
void DialogItemConfirmButton::measure(const Platform::Ui::DialogFontSpec& font)
{
    const std::wstring ok = translateDialogText(okText);
    cancelWidth = Platform::Ui::DialogWindow::textWidth(font, translateDialogText(cancelText)) + 32;
    width = Platform::Ui::DialogWindow::textWidth(font, ok) + 2 * cancelWidth + 32;
    height = Platform::Ui::DialogWindow::textHeight(font, ok) + 16;
}

void DialogItemConfirmButton::create(QWidget* parent, int x, int y, int w, int h)
{
    hwnd = createControl(parent, L"Button", Platform::Ui::kBsVCenter, okText, 6, x, y, w - 2 * cancelWidth, h);
    Platform::Ui::setControlFont(hwnd, dialogFont(true));
    QWidget* cancel =
        createControl(parent, L"Button", Platform::Ui::kBsVCenter, cancelText, 2, x + w - cancelWidth, y, cancelWidth,
                      h);
    Platform::Ui::setControlFont(cancel, dialogFont(true));
}

bool DialogItemConfirmButton::submit()
{
    return true;
}

DialogItemMargin::DialogItemMargin(std::int32_t height_)
{
    // Must not be 0 for a custom space: layout replaces a height of 0 with the normal row height.
    height = height_;
}

void DialogItemMargin::create(QWidget*, int, int, int, int) {}

bool DialogItemMargin::submit()
{
    return true;
}

void DialogItemMargin::update() {}

void DialogItemSeparator::create(QWidget* parent, int x, int y, int w, int h)
{
    // The line is 2 pixels high and starts at the middle of its row: y = 100 and h = 20 put it at
    // 110.
    hwnd = createControl(parent, L"Static", Platform::Ui::kSsEtchedHorz, nullptr, 0, x, y + h / 2, w, 2);
}

bool DialogItemSeparator::submit()
{
    return true;
}

void DialogItemSeparator::update() {}

}  // namespace Dialog
