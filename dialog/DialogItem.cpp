/*
 * Provides the base behaviour of a form's controls and the helpers they share: fonts, translation,
 * tooltips and the reading of typed values. In the base class create(), submit() and update()
 * raise, so a derived item must override those that get called on it, while notify() and measure()
 * do nothing. Numbers are read in two layers: the parse functions turn the start of a text into a
 * value, and the range readers take a control's text, parse it, check the bounds and show a
 * tooltip on failure.
 */
#include "dialog/DialogItem.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <locale.h>

#include "core/Exception.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/TranslateService.h"
#include "media/resource/GdiFontList.h"
#include "media/resource/ResourceService.h"
#include "window/ToolTips.h"

namespace Dialog {

DialogItem::~DialogItem()
{
    // The registered callback captures this, so it has to be gone before the item is.
    subclass.removeProc();
}

void DialogItem::create(QWidget*, int, int, int, int)
{
    throw System::makeException("Dialog::DialogItem::create", "not implement.");
}

bool DialogItem::submit()
{
    throw System::makeException("Dialog::DialogItem::submit", "not implement.");
}

void DialogItem::update()
{
    throw System::makeException("Dialog::DialogItem::update", "not implement.");
}

bool DialogItem::notify(const Platform::Ui::DialogMessage&)
{
    return false;
}

void DialogItem::measure(const Platform::Ui::DialogFontSpec&) {}

QWidget* DialogItem::createControl(QWidget* parent, const wchar_t* className, std::uint32_t style, const wchar_t* text,
                                   int id, int x, int y, int w, int h)
{
    // The text is translated here, so callers pass the original wording; null gives an empty text.
    QWidget* control = Platform::Ui::createDialogControl(parent, className, style, translateDialogText(text), id, x, y,
                                                         w, h, dialogFont());
    // Raising here means that callers need no null check of their own.
    if (control == nullptr) {
        throw System::makeException("Dialog::DialogItem::createControl", "Platform::Ui::createDialogControl() failed.");
    }
    return control;
}

void DialogItem::hook(QWidget* control)
{
    // Without a hook the control is not subclassed at all, so messageHook has to be set before
    // this call.
    if (!messageHook) {
        return;
    }
    // messageHook is looked up on each message, so it may be replaced or emptied after
    // registration; an empty one counts as unhandled.
    subclass.registerProc(control, [this](::Window::Subclass&, QWidget* window,
                                          const Platform::Ui::DialogMessage& message) {
        return messageHook && messageHook(window, message);
    });
}

Platform::Ui::DialogFontSpec dialogFont(bool bold)
{
    Resource::DialogFont font;
    // The sources are tried in order: the resource service's fonts, then a font list built just
    // for this call when only the settings exist, then a default font with its weight set.
    if (auto* resources = System::Singleton<Resource::ResourceService>::getInstance()) {
        font = bold ? resources->gdiFonts.boldFont : resources->gdiFonts.normalFont;
    } else if (System::Singleton<Setting::SettingService>::getInstance() != nullptr) {
        const Resource::GdiFontList fonts;
        font = bold ? fonts.boldFont : fonts.normalFont;
    } else {
        // Before the style settings exist: the toolkit's font.
        font.weight = bold ? 700 : 400;
    }
    return {font.family, font.pixelHeight, font.weight};
}

std::wstring translateDialogText(const wchar_t* text)
{
    if (text == nullptr) {
        return {};
    }
    auto* translate = System::Singleton<Translate::TranslateService>::getInstance();
    // With translation off or the service missing, the original text is returned unchanged.
    if (translate && Translate::TranslateService::isActive()) {
        return translate->lookup(Translate::TranslateService::Table::Dialog, text);
    }
    return text;
}

void showToolTipBelow(QWidget* control, const std::wstring& caption, const std::wstring& text)
{
    const Platform::Ui::ControlRect rect = Platform::Ui::controlScreenRect(control);
    ::Window::ToolTips::showBelowWindow({rect.x, rect.y, rect.width, rect.height}, caption, text);
}

void showMessageBelow(QWidget* control, const wchar_t* text)
{
    // The message starts at the control's left edge, one pixel past its bottom: y 100 and height
    // 20 put it at 121.
    const Platform::Ui::ControlRect rect = Platform::Ui::controlScreenRect(control);
    ::Window::ToolTips::show({rect.x, rect.y + rect.height + 1}, text, ::Window::ToolTips::kBelowWindowDuration);
}

void showRequiredToolTip(QWidget* control)
{
    showMessageBelow(control, L"必須項目です");
}

// An empty text is accepted only for an optional field, where it clears the stored one. For a
// required field the tooltip appears and the stored text keeps its old value.
bool acceptTypedText(const std::wstring& typed, std::wstring& text, bool required, QWidget* control)
{
    if (!typed.empty()) {
        text = typed;
        return true;
    }
    if (!required) {
        text.clear();
        return true;
    }
    showRequiredToolTip(control);
    return false;
}

void showInvalidToolTip(QWidget* control)
{
    showMessageBelow(control, L"値が不正です");
}

// Reads leading white space, one optional sign and digits, and ignores what follows: " -12px"
// gives -12. Without a digit, or outside 32 bits, it returns false and leaves out untouched.
bool parseIntegerPrefix(const std::wstring& text, std::int32_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    const std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + (text[i] - L'0');
        // The limit is one above INT_MAX so that the digits of -2147483648 get through. Stopping
        // here also keeps a long row of digits from overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return false;
        }
        ++i;
    }
    if (i == digits) {
        return false;
    }
    value = negative ? -value : value;
    // The sign is known by now: 2147483648 is refused, -2147483648 is kept.
    if (value < INT_MIN || value > INT_MAX) {
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

bool parseNumberPrefix(const std::wstring& text, double& out)
{
    // A text that is empty or holds nothing but spaces has no number and is refused here.
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        return false;
    }
    const std::size_t last = text.find_last_not_of(L' ');
    const std::wstring trimmed = text.substr(first, last - first + 1);
    // Numbers read the same whatever the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    wchar_t* end = nullptr;
    errno = 0;
    const double value = wcstod_l(trimmed.c_str(), &end, cLocale);
    // An unmoved end pointer means that no number was read. ERANGE is set for underflow too, so
    // the test for infinity refuses just the overflow: 1e999 fails, while 1e-999 is accepted as a
    // value at or near zero.
    if (end == trimmed.c_str() || (errno == ERANGE && std::isinf(value))) {
        return false;
    }
    out = value;
    return true;
}

bool readIntegerInRange(QWidget* control, std::int32_t& out, std::int32_t min, std::int32_t max)
{
    const std::wstring text = Platform::Ui::controlText(control);
    std::int32_t value = 0;
    if (!text.empty() && parseIntegerPrefix(text, value)) {
        // out takes the parsed value even when it lies outside the range, so callers must go by
        // the result. With a range of 1 to 100, typing 500 sets out to 500, shows "(1 - 100)" and
        // returns false.
        out = value;
        if (min <= value && value <= max) {
            return true;
        }
    }
    wchar_t range[64];
    std::swprintf(range, 64, L"(%d - %d)", min, max);
    showToolTipBelow(control, L"値が不正です", range);
    return false;
}

bool readNumberInRange(QWidget* control, double& out, double min, double max)
{
    const std::wstring text = Platform::Ui::controlText(control);
    double value = 0.0;
    if (parseNumberPrefix(text, value)) {
        out = value;
        // Both bounds are inclusive. A typed NaN fails both comparisons and so ends at the
        // tooltip.
        if (min <= value && value <= max) {
            return true;
        }
    }
    wchar_t range[128];
    // %lg drops trailing zeros, so bounds of 0 and 0.5 read "(0 - 0.5)".
    std::swprintf(range, 128, L"(%.16lg - %.16lg)", min, max);
    showToolTipBelow(control, L"値が不正です", range);
    return false;
}

}  // namespace Dialog
