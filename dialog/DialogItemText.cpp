/*
 * Offers one-line text input, with variants for a move amount and for a path with a button beside
 * it. create shows the text field in the edit, and submit passes what was typed through checkText,
 * which takes it into text or refuses it. The variants build on this and change only the check or
 * the layout.
 */
#include "dialog/DialogItemText.h"

#include <regex>

#include "platform/ui/dialog/DialogWindow.h"

namespace Dialog {

namespace {

constexpr std::uint32_t kEditStyle = Platform::Ui::kWsBorder | Platform::Ui::kWsTabStop | Platform::Ui::kEsAutoHScroll;

}  // namespace

DialogItemText::DialogItemText(const wchar_t* label_, const std::wstring& text_, bool required_)
    : text(text_), required(required_)
{
    label = label_;
}

void DialogItemText::create(QWidget* parent, int x, int y, int w, int h)
{
    hwnd = createControl(parent, L"Edit", kEditStyle, nullptr, 0, x, y, w, h);
    if (!enabled) {
        Platform::Ui::enableControl(hwnd, false);
    }
    hook(hwnd);
    Platform::Ui::setControlText(hwnd, text);
    if (cueBanner != nullptr) {
        Platform::Ui::setCueBanner(hwnd, translateDialogText(cueBanner));
    }
}

bool DialogItemText::checkText(const std::wstring& typed)
{
    return acceptTypedText(typed, text, required, hwnd);
}

bool DialogItemText::submit()
{
    return checkText(Platform::Ui::controlText(hwnd));
}

void DialogItemText::update()
{
    Platform::Ui::setControlText(hwnd, text);
}

DialogItemMoveFrameText::DialogItemMoveFrameText(const wchar_t* label_, const std::wstring& text_)
    : DialogItemText(label_, text_, true)
{
}

bool DialogItemMoveFrameText::submit()
{
    if (!DialogItemText::submit()) {
        return false;
    }
    // Runs on text after the base submit has taken it. "12", "1.5" and "12f" pass, while ".5",
    // "1." and "1.5f" are refused, since a fraction and the suffix f exclude each other.
    static const std::wregex pattern(L"^[0-9]+([.]?[0-9]+|f)?$");
    if (!std::regex_match(text, pattern)) {
        showInvalidToolTip(hwnd);
        return false;
    }
    return true;
}

DialogItemFile::DialogItemFile(const wchar_t* label_, const std::wstring& text_, const wchar_t* buttonText_,
                               std::int32_t commandId_)
    : DialogItemText(label_, text_, false), buttonText(buttonText_), commandId(commandId_)
{
}

void DialogItemFile::measure(const Platform::Ui::DialogFontSpec& font)
{
    // Has to run before create, which takes this width off the edit: w = 300 and buttonWidth 92
    // leave an edit of 208 with the button directly after it.
    buttonWidth = Platform::Ui::DialogWindow::textWidth(font, translateDialogText(buttonText)) + 32;
}

void DialogItemFile::create(QWidget* parent, int x, int y, int w, int h)
{
    hwnd = createControl(parent, L"Edit", kEditStyle, nullptr, 0, x, y, w - buttonWidth, h);
    Platform::Ui::setControlText(hwnd, text);
    createControl(parent, L"Button", Platform::Ui::kBsVCenter, buttonText, commandId, x + w - buttonWidth, y,
                  buttonWidth, h);
}

}  // namespace Dialog
