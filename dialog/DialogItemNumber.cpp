/*
 * Puts numbers into edit controls and takes them back: one integer, one real number, or a width
 * and height side by side. The dialog calls create to build the controls from the stored values,
 * and submit to parse the typed text into the same fields within the bounds. A false from submit
 * keeps the dialog open. For the pair, an empty edit can stand for 0, and readInput reads both
 * edits without storing anything in the item.
 */
#include "dialog/DialogItemNumber.h"

#include <algorithm>

#include "core/FormatDouble.h"

namespace Dialog {

namespace {

constexpr std::uint32_t kEditStyle = Platform::Ui::kWsBorder | Platform::Ui::kWsTabStop;

}  // namespace

DialogItemInteger::DialogItemInteger(const wchar_t* label_, std::int32_t value_, std::int32_t minimum_,
                                     std::int32_t maximum_)
    : value(value_), minimum(minimum_), maximum(maximum_)
{
    label = label_;
}

void DialogItemInteger::create(QWidget* parent, int x, int y, int w, int h)
{
    // Negative bounds need the minus sign.
    const std::uint32_t digits = minimum >= 0 && maximum >= 0 ? Platform::Ui::kEsNumber : 0;
    hwnd = createControl(parent, L"Edit", kEditStyle | digits, nullptr, 0, x, y, w, h);
    if (!enabled) {
        Platform::Ui::enableControl(hwnd, false);
    }
    hook(hwnd);
    Platform::Ui::disableInputMethod(hwnd);
    update();
}

bool DialogItemInteger::submit()
{
    return readIntegerInRange(hwnd, value, minimum, maximum);
}

void DialogItemInteger::update()
{
    Platform::Ui::setControlText(hwnd, std::to_wstring(value));
}

DialogItemNumber::DialogItemNumber(const wchar_t* label_, double value_, double minimum_, double maximum_)
    : value(value_), minimum(minimum_), maximum(maximum_)
{
    label = label_;
}

void DialogItemNumber::create(QWidget* parent, int x, int y, int w, int h)
{
    // A real number needs a decimal point and perhaps a sign, so this edit goes without the
    // digits-only style that the integer edit can have.
    hwnd = createControl(parent, L"Edit", kEditStyle, nullptr, 0, x, y, w, h);
    if (!enabled) {
        Platform::Ui::enableControl(hwnd, false);
    }
    hook(hwnd);
    Platform::Ui::setControlText(hwnd, System::formatDouble(value));
}

bool DialogItemNumber::submit()
{
    return readNumberInRange(hwnd, value, minimum, maximum);
}

DialogItemImageSize::DialogItemImageSize(const wchar_t* label_, std::int32_t widthValue_, std::int32_t heightValue_,
                                         std::int32_t minimum_, std::int32_t maximum_)
    : widthValue(widthValue_), heightValue(heightValue_), minimum(minimum_), maximum(maximum_)
{
    label = label_;
}

void DialogItemImageSize::create(QWidget* parent, int x, int y, int w, int h)
{
    // Two equal edits with a gap of 4: w = 204 gives 100 each, the second at x + 104. An odd w
    // leaves one pixel unused at the right, and a w below 4 gives width 0, not a negative one.
    const int editWidth = std::max(0, (w - 4) / 2);
    const std::uint32_t style = kEditStyle | Platform::Ui::kEsNumber;
    widthEdit = createControl(parent, L"Edit", style, nullptr, 0, x, y, editWidth, h);
    heightEdit = createControl(parent, L"Edit", style, nullptr, 0, x + editWidth + 4, y, editWidth, h);
    hwnd = widthEdit;
    for (QWidget* edit : {widthEdit, heightEdit}) {
        if (!enabled) {
            Platform::Ui::enableControl(edit, false);
        }
        Platform::Ui::disableInputMethod(edit);
    }
    if (required) {
        Platform::Ui::setControlText(widthEdit, std::to_wstring(widthValue));
        Platform::Ui::setControlText(heightEdit, std::to_wstring(heightValue));
        return;
    }
    // Not required: a 0 shows as the empty edit with its cue.
    Platform::Ui::setCueBanner(widthEdit, widthCue);
    Platform::Ui::setCueBanner(heightEdit, heightCue);
    // Counterpart of submit, which turns an empty edit back into 0, so an unset size survives
    // opening and accepting the dialog.
    Platform::Ui::setControlText(widthEdit, widthValue != 0 ? std::to_wstring(widthValue) : std::wstring());
    Platform::Ui::setControlText(heightEdit, heightValue != 0 ? std::to_wstring(heightValue) : std::wstring());
}

bool DialogItemImageSize::submit()
{
    // The empty case comes before the range check, since 0 may lie below minimum. A typed 0 still
    // goes through the check. Width is taken before height, so widthValue may already be new when
    // the height is refused.
    if (!required && Platform::Ui::controlText(widthEdit).empty()) {
        widthValue = 0;
    } else if (!readIntegerInRange(widthEdit, widthValue, minimum, maximum)) {
        return false;
    }
    if (!required && Platform::Ui::controlText(heightEdit).empty()) {
        heightValue = 0;
    } else if (!readIntegerInRange(heightEdit, heightValue, minimum, maximum)) {
        return false;
    }
    return true;
}

// The two outputs are written together or not at all: if either edit is empty or does not parse,
// both keep the caller's numbers.
bool DialogItemImageSize::readInput(std::int32_t& width_, std::int32_t& height_)
{
    const std::wstring widthText = Platform::Ui::controlText(widthEdit);
    const std::wstring heightText = Platform::Ui::controlText(heightEdit);
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (widthText.empty() || heightText.empty() || !parseIntegerPrefix(widthText, w) ||
        !parseIntegerPrefix(heightText, h)) {
        return false;
    }
    width_ = w;
    height_ = h;
    return true;
}

}  // namespace Dialog
