/*
 * Implements an editable combo box with suggestions, two variants that limit the text to names,
 * and a drop-down list with a fixed choice. The choices gather in a vector, and create copies them
 * into the control. On submit the editable kinds store the text through checkText before testing
 * its characters, while the list stores an index.
 */
#include "dialog/DialogItemComboBox.h"

#include <regex>

namespace Dialog {

namespace {

constexpr std::uint32_t kComboStyle = Platform::Ui::kWsBorder | Platform::Ui::kWsTabStop;

}  // namespace

DialogItemComboBox::DialogItemComboBox(const wchar_t* label_, const std::wstring& text_, bool required_)
    : text(text_), required(required_)
{
    label = label_;
}

void DialogItemComboBox::create(QWidget* parent, int x, int y, int w, int h)
{
    hwnd = createControl(parent, L"ComboBox", kComboStyle | Platform::Ui::kCbsDropDown | Platform::Ui::kCbsAutoHScroll,
                         nullptr, 0, x, y, w, h);
    if (!enabled) {
        Platform::Ui::enableControl(hwnd, false);
    }
    hook(hwnd);
    Platform::Ui::setControlText(hwnd, text);
    for (const std::wstring& choice : choices) {
        Platform::Ui::addChoice(hwnd, choice);
    }
}

bool DialogItemComboBox::checkText()
{
    return acceptTypedText(Platform::Ui::controlText(hwnd), text, required, hwnd);
}

bool DialogItemComboBox::submit()
{
    return checkText();
}

void DialogItemComboBox::update()
{
    // The callback gets the current list by reference and may change or replace it. The control is
    // cleared before the refill, or the old entries would appear twice.
    if (fillChoices) {
        fillChoices(choices);
        Platform::Ui::clearChoices(hwnd);
        for (const std::wstring& choice : choices) {
            Platform::Ui::addChoice(hwnd, choice);
        }
    }
    // Overwrites whatever has been typed since the last submit.
    Platform::Ui::setControlText(hwnd, text);
}

void DialogItemComboBox::addItem(const std::wstring& choice)
{
    // Extends the vector only; the control gets its entries in create, or in update when
    // fillChoices is set.
    choices.push_back(choice);
}

bool DialogItemNameComboBox::submit()
{
    if (!checkText()) {
        return false;
    }
    // Compiled once, on the first call. The set matches one character anywhere, so "a.b" is
    // refused for its dot.
    static const std::wregex forbidden(L"[\\\\/:*?\"'<>|%=,.]");
    if (!text.empty() && std::regex_search(text, forbidden)) {
        showToolTipBelow(hwnd, L"使用できない文字が含まれています", L"  \\ / :*? \"'<>|%=,.");
        return false;
    }
    return true;
}

bool DialogItemNameFolderComboBox::submit()
{
    if (!checkText()) {
        return false;
    }
    // Empty text has passed checkText, so it is allowed here; front and back below need at least
    // one character.
    if (text.empty()) {
        return true;
    }
    // No name between backslashes may be empty: "a\b" passes, while "\a" and "a\\b" are refused.
    if (text.front() == L'\\' || text.back() == L'\\' || text.find(L"\\\\") != std::wstring::npos) {
        showMessageBelow(hwnd, L"フォーマットが正しくありません");
        return false;
    }
    static const std::wregex forbidden(L"[/:*?\"'<>|%=,.]");
    if (std::regex_search(text, forbidden)) {
        showToolTipBelow(hwnd, L"使用できない文字が含まれています", L"  / :*? \"'<>|%=,.");
        return false;
    }
    return true;
}

DialogItemListBox::DialogItemListBox(const wchar_t* label_, std::int32_t selected_) : selected(selected_)
{
    label = label_;
}

void DialogItemListBox::create(QWidget* parent, int x, int y, int w, int h)
{
    hwnd = createControl(parent, L"ComboBox", kComboStyle | Platform::Ui::kCbsDropDownList, nullptr, 0, x, y, w, h);
    if (!enabled) {
        Platform::Ui::enableControl(hwnd, false);
    }
    hook(hwnd);
    for (const std::wstring& choice : choices) {
        // Only the control gets the translation; choices keeps the original text, which
        // selectByText compares.
        Platform::Ui::addChoice(hwnd, translateDialogText(choice.c_str()));
    }
    Platform::Ui::setCurrentChoice(hwnd, selected);
}

bool DialogItemListBox::submit()
{
    const int current = Platform::Ui::currentChoice(hwnd);
    // With no current choice, reported as -1, the earlier index is kept.
    if (current != -1) {
        selected = current;
    }
    return true;
}

void DialogItemListBox::addItem(const std::wstring& choice)
{
    choices.push_back(choice);
}

// Changes the member only, and create passes it to the control, so call this after adding the
// items and before create.
void DialogItemListBox::selectByText(const std::wstring& choice)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] == choice) {
            selected = static_cast<std::int32_t>(i);
            return;
        }
    }
}

}  // namespace Dialog
