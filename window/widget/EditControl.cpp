/*
 * Edits a string in a scrolling box driven by keys, mouse, clipboard and input method. Positions
 * are indexes from 0 to length; selectBegin and selectEnd are kept in order, and anchor is the
 * fixed end while a selection is extended to the caret. A text change must be followed by
 * updateTextLayout, since hit tests, scrolling and painting read the layout and sizes made there.
 * User edits then end in afterEdit, which scrolls, paints and calls changeCallback. The state last
 * painted stays in shown_, so an edit can repaint just the rows it touched.
 */
#include "window/widget/EditControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string_view>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/TextFormat.h"
#include "platform/text/QtTextLayout.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/Window.h"
#include "window/Clipboard.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/Shortcut.h"
#include "window/widget/EditScrollBarControl.h"

namespace Control {

namespace {

// The gap in pixels between the box edge and the text on each side. A drag also has to leave the
// box by this much before it scrolls.
constexpr std::int32_t kMargin = 4;

// Decides where selectWord stops. Characters not listed belong to a word, so "file.txt" counts as
// one word and "a-b" as two.
bool isWordDelimiter(wchar_t c)
{
    switch (c) {
    case L' ':
    case L',':
    case L'(':
    case L')':
    case L'{':
    case L'}':
    case L'[':
    case L']':
    case L'=':
    case L'+':
    case L'-':
    case L'/':
    case L'*':
    case L'<':
    case L'>':
    case L'#':
    case L'|':
    case L'"':
    case L'\n':
    case L'\t':
        return true;
    default:
        return false;
    }
}

int caretBlinkTime()
{
    // The setting wins over the desktop's value, which serves when there is no settings service.
    if (auto* settings = System::Singleton<Setting::SettingService>::getInstance()) {
        return settings->system.caretBlinkTime;
    }
    return Platform::Ui::desktopFacts().caretBlinkTime;
}

bool shiftHeld()
{
    // 16 and, below, 17 are the virtual-key codes of Shift and Control.
    return Platform::Ui::isKeyDown(16);
}

bool controlHeld()
{
    return Platform::Ui::isKeyDown(17);
}

}  // namespace

// Complete in this file alone; the destructor of EditControl therefore has to be defined here too.
struct EditControl::CompiledFilter {
    std::wregex pattern;
};

EditControl::EditControl(Window::WindowControlList* list) : WindowControlRenderTarget(list, 0, 0, 0, 0)
{
    initialize();
}

EditControl::EditControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height)
{
    initialize();
}

EditControl::EditControl(Window::WindowControl* parent, std::int32_t x, std::int32_t width)
    : WindowControlRenderTarget(parent, x, 0, width, 0)
{
    initialize();
}

EditControl::~EditControl()
{
    // The timer callback, the window's input method client and the scroll bar can each still point
    // to this box, so the three ties are cut before the members go. The scroll bar is left alone
    // if it already serves another box.
    caretTimer.clear();
    attachInputMethodClient(false);
    if (scrollBar != nullptr && scrollBar->edit == this) {
        scrollBar->edit = nullptr;
    }
}

void EditControl::initialize()
{
    backgroundBrush = brushes != nullptr ? &brushes->background : nullptr;
    // The layout must come first, because updateScroll runs a hit test on it.
    updateTextLayout();
    updateScroll();
}

Resource::TextFormat& EditControl::getTextFormat()
{
    // An explicit textFormat wins. Without one Font must not be null, and that already holds
    // during construction, where the first layout is made.
    return textFormat != nullptr ? *textFormat : (*Font)[0];
}

float EditControl::getLineHeight()
{
    return getTextFormat().getHeight();
}

std::int32_t EditControl::getViewWidth() const
{
    // A box narrower than its two margins gives 0: a width of 6 would otherwise come out as -2.
    return std::max(0, clippedRect.width - 2 * kMargin);
}

std::int32_t EditControl::getViewHeight() const
{
    return std::max(0, clippedRect.height - 2 * kMargin);
}

std::int32_t EditControl::getHorizontalMargin()
{
    // The room kept between the caret and the view's edge: two line heights, but at most a quarter
    // of the box. With a line height of 15, a width of 200 gives 30 and a width of 80 gives 20.
    return std::min(clippedRect.width / 4, static_cast<std::int32_t>(std::ceil(2.0f * getLineHeight())));
}

std::int32_t EditControl::getVerticalMargin()
{
    return std::min(clippedRect.height / 4, static_cast<std::int32_t>(std::ceil(getLineHeight())));
}

// ---- text and layout

void EditControl::setText(const std::wstring& newText)
{
    // Neither paints nor calls changeCallback, so a caller can set the text from a callback
    // without a loop, and has to paint by itself.
    text = newText;
    updateTextLayout();
    updateScroll();
}

void EditControl::setTextKeepingSelection(const std::wstring& newText)
{
    // Saved first because setText collapses a selection that reaches past the new end. With 2 to 8
    // selected and a new length of 5, the selection becomes 2 to 5 here.
    const std::int32_t kept[4] = {caret, anchor, selectBegin, selectEnd};
    setText(newText);
    std::int32_t* positions[4] = {&caret, &anchor, &selectBegin, &selectEnd};
    for (int i = 0; i < 4; ++i) {
        *positions[i] = std::clamp(kept[i], 0, length);
    }
    updateScroll();
    updateImePosition();
}

void EditControl::setSelection(std::int32_t begin, std::int32_t end)
{
    // The two ends may come in either order or out of range. The caret lands on the later one, and
    // the view is neither scrolled nor painted.
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, 0, length);
    selectBegin = std::min(begin, end);
    selectEnd = std::max(begin, end);
    anchor = selectBegin;
    caret = selectEnd;
}

std::wstring EditControl::toLineFeeds(const std::wstring& source)
{
    if (source.find(L'\r') == std::wstring::npos) {
        return source;
    }
    // Makes a line break one character, which the position arithmetic counts on: "a\r\nb\rc"
    // becomes "a\nb\nc".
    std::wstring joined;
    joined.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] != L'\r') {
            joined += source[i];
            continue;
        }
        joined += L'\n';
        if (i + 1 < source.size() && source[i + 1] == L'\n') {
            ++i;
        }
    }
    return joined;
}

void EditControl::updateTextLayout()
{
    if (text.find(L'\r') != std::wstring::npos) {
        text = toLineFeeds(text);
    }
    length = static_cast<std::int32_t>(text.size());
    caret = std::clamp(caret, 0, length);
    // A selection reaching past the end is dropped to the caret. One that still fits keeps its
    // numbers although the text under it may differ, so edits reset it in afterEdit.
    if (selectBegin < selectEnd && selectEnd > length) {
        anchor = caret;
        selectBegin = selectEnd = caret;
    }
    // A new layout object is made instead of changing the old one, because shown_ may still hold
    // that for comparison. The huge size keeps long lines from wrapping at the box's width; they
    // scroll instead.
    textLayout.reset(std::make_shared<Platform::Text::QtTextLayout>(*getTextFormat().get(), text, 65536.0f,
                                                                    65536.0f));
    const Platform::Text::TextMetrics metrics = textLayout.get()->getMetrics();
    hitTestCapacity = static_cast<std::int32_t>(metrics.maxBidiReorderingDepth * metrics.lineCount);
    textWidth = static_cast<std::int32_t>(std::ceil(metrics.width));
    textHeight = static_cast<std::int32_t>(std::ceil(metrics.height));
}

void EditControl::caretBox(float& left, float& top, float& height)
{
    float x = 0.0f;
    float y = 0.0f;
    const Platform::Text::HitTestMetrics hit =
        textLayout.get()->hitTestTextPosition(static_cast<std::uint32_t>(caret), false, x, y);
    left = x;
    top = hit.top;
    height = hit.height;
}

// Expects values of at least 0 and may return negative ones, which centre a text smaller than the
// view. Text 40, view 100 and margin 20 give x = -30, so the text starts 30 pixels in. For a text
// of 300 the limit is 300 + 10 - 100 = 210. Callers must cut at 0 before the call, not after it,
// or the centring is lost.
void EditControl::clampScroll(std::int32_t& x, std::int32_t& y)
{
    const std::int32_t hMargin = getHorizontalMargin();
    const std::int32_t vMargin = getVerticalMargin();
    const std::int32_t viewW = getViewWidth();
    const std::int32_t viewH = getViewHeight();
    if (centerHorizontally && viewW > textWidth + hMargin / 2) {
        x = (textWidth - viewW) / 2;
    }
    if (centerVertically && viewH > textHeight + vMargin / 2) {
        y = (textHeight - viewH) / 2;
    }
    x = std::min(x, std::max(0, textWidth + hMargin / 2 - viewW));
    y = std::min(y, std::max(0, textHeight + vMargin / 2 - viewH));
}

void EditControl::updateScroll()
{
    float x = 0.0f;
    float y = 0.0f;
    const Platform::Text::HitTestMetrics hit =
        textLayout.get()->hitTestTextPosition(static_cast<std::uint32_t>(caret), false, x, y);
    const std::int32_t hMargin = getHorizontalMargin();
    const std::int32_t vMargin = getVerticalMargin();
    const std::int32_t viewW = getViewWidth();
    const std::int32_t viewH = getViewHeight();
    // Moves the view just far enough to show the caret with its margin. With scrollX 0, a caret at
    // 300 of zero width, view 100 and margin 20, the result is 220; clampScroll may lower it near
    // the text's end. A caret left of the view is handled by the outer min.
    std::int32_t sx = std::min(std::max(scrollX, static_cast<std::int32_t>(hit.left + hit.width) - viewW + hMargin),
                               static_cast<std::int32_t>(hit.left) - hMargin);
    sx = std::max(sx, 0);
    std::int32_t sy = std::min(std::max(scrollY, static_cast<std::int32_t>(hit.top + hit.height) - viewH + vMargin),
                               static_cast<std::int32_t>(hit.top) - vMargin);
    sy = std::max(sy, 0);
    clampScroll(sx, sy);
    scrollX = sx;
    scrollY = sy;
    // Called even when the scroll position did not change, since the text size a listener shows
    // may have.
    if (scrollCallback) {
        scrollCallback(*this);
    }
}

// Takes layout coordinates, so callers first remove the margin and add the scroll. A point on the
// trailing half of a character gives the position after it, but not beyond length.
std::int32_t EditControl::getTextPosition(float x, float y)
{
    bool trailing = false;
    bool inside = false;
    const Platform::Text::HitTestMetrics hit = textLayout.get()->hitTestPoint(x, y, trailing, inside);
    auto position = static_cast<std::int32_t>(hit.textPosition);
    if (trailing && position < length) {
        ++position;
    }
    return position;
}

void EditControl::placeCaret(std::int32_t position)
{
    // One position is one character, so the caret cannot split a surrogate pair.
    caret = std::clamp(position, 0, length);
}

std::int32_t EditControl::lineStart(std::int32_t position) const
{
    if (position <= 0) {
        return 0;
    }
    // The search starts one before the position, so a caret just after a line feed is already at
    // its line's start. In "ab\ncd", 4 gives 3, 3 stays 3 and 2 gives 0. Position 0 returned
    // earlier because 0 - 1 would wrap around.
    const std::size_t found = text.rfind(L'\n', static_cast<std::size_t>(position) - 1);
    return found == std::wstring::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

std::int32_t EditControl::lineEnd(std::int32_t position) const
{
    // Returns the place of the line feed itself, not the one after it: in "ab\ncd", 1 gives 2 and
    // 4 gives 5.
    const std::size_t found = text.find(L'\n', static_cast<std::size_t>(std::clamp(position, 0, length)));
    return found == std::wstring::npos ? length : static_cast<std::int32_t>(found);
}

void EditControl::editCursorUp(std::int32_t lines)
{
    float left = 0.0f;
    float top = 0.0f;
    float height = 0.0f;
    caretBox(left, top, height);
    // Aims at the middle of the line above: top 40 and height 20 give 30, and three lines up give
    // -10. The column is taken from the caret's present place, so it is not remembered across a
    // shorter line.
    const float target = top - 0.5f * height;
    bool trailing = false;
    bool inside = false;
    const Platform::Text::HitTestMetrics hit = textLayout.get()->hitTestPoint(
        left, target - static_cast<float>(lines - 1) * height, trailing, inside);
    // Tests the one-line target, not the far one. On the first line there is nothing above and the
    // caret stays, while a page up from lower down can still land on the first line.
    if (hit.top > target) {
        return;
    }
    auto position = static_cast<std::int32_t>(hit.textPosition);
    if (trailing && position < length && text[static_cast<std::size_t>(position)] != L'\r') {
        ++position;
    }
    placeCaret(position);
}

void EditControl::editCursorDown(std::int32_t lines)
{
    float left = 0.0f;
    float top = 0.0f;
    float height = 0.0f;
    caretBox(left, top, height);
    // The middle of the line below: top 40 and height 20 give 70. On the last line, which ends at
    // 60, the test after the hit leaves the caret where it is.
    const float target = top + 1.5f * height;
    bool trailing = false;
    bool inside = false;
    const Platform::Text::HitTestMetrics hit = textLayout.get()->hitTestPoint(
        left, target + static_cast<float>(lines - 1) * height, trailing, inside);
    if (target > hit.top + hit.height) {
        return;
    }
    auto position = static_cast<std::int32_t>(hit.textPosition);
    if (trailing && position < length && text[static_cast<std::size_t>(position)] != L'\r') {
        ++position;
    }
    placeCaret(position);
}

void EditControl::deleteText(std::int32_t begin, std::int32_t end)
{
    // Clamping lets callers pass caret - 1 or caret + 1 at the text's ends, where the range
    // becomes empty and nothing happens.
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    if (begin == end) {
        return;
    }
    // Keeps the caret on the same character. Deleting 2 to 5 moves a caret from 7 to 4, and one at
    // 3, inside the range, to 2. The selection is left for afterEdit to reset.
    if (caret > begin) {
        caret = std::max(begin, caret - (end - begin));
    }
    text.erase(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    updateTextLayout();
}

bool EditControl::filterAccepts(const std::wstring& candidate)
{
    if (filter == nullptr) {
        return true;
    }
    // Recompiled when the filter pointer changes; other characters at the same address go
    // unnoticed.
    if (!compiled_ || compiledFrom_ != filter) {
        // A bad pattern raises the compiler's own error here, at the first character typed.
        compiled_ = std::make_unique<CompiledFilter>(CompiledFilter{std::wregex(filter, std::regex::ECMAScript)});
        compiledFrom_ = filter;
    }
    // A search, not a whole match: one fitting part is enough unless the pattern has anchors.
    return std::regex_search(candidate, compiled_->pattern);
}

std::wstring EditControl::filterText(const std::wstring& candidate)
{
    if (filter == nullptr) {
        return candidate;
    }
    // Called for its side effect of compiling the filter; the answer for the empty string is
    // ignored.
    filterAccepts(std::wstring());
    std::wstring kept;
    // Joins the matching parts and drops what lies between them: with the filter "[0-9]", "1a2"
    // becomes "12".
    for (auto it = std::wsregex_iterator(candidate.begin(), candidate.end(), compiled_->pattern);
         it != std::wsregex_iterator(); ++it) {
        kept += it->str();
    }
    return kept;
}

void EditControl::insertText(const std::wstring& inserted)
{
    std::wstring kept = filterText(inserted);
    if (maxLength > 0) {
        // Cuts the insertion to the room left: limit 10 and length 8 keep 2 of 5 characters.
        // Callers delete the selection first, so its room counts. A limit of 0 or less means none.
        kept.resize(std::min(kept.size(), static_cast<std::size_t>(std::max(0, maxLength - length))));
    }
    if (kept.empty()) {
        return;
    }
    text.insert(static_cast<std::size_t>(caret), kept);
    caret += static_cast<std::int32_t>(kept.size());
    updateTextLayout();
}

// ---- the focus group

void EditControl::setFocus(bool on)
{
    if (!on) {
        // The focus is given back through mouseCursor when this box holds it there; otherwise the
        // box just clears its own focus state.
        if (mouseCursor != nullptr && mouseCursor->getFocus() == this) {
            mouseCursor->killFocus(nullptr);
        } else {
            onKillFocus(nullptr);
        }
        return;
    }
    caretShown = true;
    restartCaretTimer();
    if (!focused) {
        takeFocus();
    }
    setAcceptFlags();
    procPaint();
}

bool EditControl::canTakeFocus()
{
    return visible != 0 && enabled != 0;
}

void EditControl::takeFocus()
{
    if (mouseCursor != nullptr) {
        mouseCursor->takeFocus(this);
    } else {
        focused = 1;
    }
    // Follows the focus change because updateImePosition does nothing unless mouseCursor names
    // this box as the focus.
    attachInputMethodClient(true);
    updateImePosition();
}

// The box accepts the wheel and the right button through these flags while it has the focus;
// onKillFocus clears them under the same two conditions.
void EditControl::setAcceptFlags()
{
    if (scrollBar != nullptr) {
        acceptWheel = 1;
    }
    if (contextMenuEnabled) {
        acceptRightButton = 1;
    }
}

void EditControl::restartCaretTimer()
{
    // Starts a full blink period. Callers set caretShown first, so the caret stays solid during
    // typing. The callback captures this, which is why losing the focus and the destructor clear
    // the timer.
    caretTimer.set(static_cast<std::uint32_t>(caretBlinkTime()), [this] {
        caretShown = !caretShown;
        drawCursor(caretShown);
    });
}

// ---- mouse

void EditControl::onMouseMove(std::int32_t, std::int32_t)
{
    if (focused && mouseCursor != nullptr) {
        mouseCursor->setCursor(Window::CursorShape::IBeam);
    }
}

void EditControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    caretShown = true;
    restartCaretTimer();
    if (!focused) {
        takeFocus();
    }
    setAcceptFlags();
    // Drag offsets are then positions inside the box.
    const std::int32_t fromX = x + clippedRect.x - fullRect.x;
    // The mouse point is relative to the visible part and becomes relative to the full box: with
    // clippedRect.y 30 and fullRect.y 10, y 5 becomes 25.
    const std::int32_t fromY = y + clippedRect.y - fullRect.y;
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(fullRect.x - clippedRect.x, fullRect.y - clippedRect.y, Window::CursorShape::IBeam);
    }
    // The caret must be placed before the branches below, since selectWord and the Shift selection
    // start from it.
    placeCaret(getTextPosition(static_cast<float>(fromX - kMargin + scrollX),
                               static_cast<float>(fromY - kMargin + scrollY)));
    if (mouseCursor != nullptr && mouseCursor->isDoubleClick()) {
        selectWord();
    } else if (shiftHeld()) {
        // Shift keeps the old anchor and extends from there; a plain click moves the anchor to the
        // caret.
        anchor = std::clamp(anchor, 0, length);
        selectBegin = std::min(anchor, caret);
        selectEnd = std::max(anchor, caret);
    } else {
        anchor = caret;
        selectBegin = selectEnd = caret;
    }
    updateImePosition();
    procPaint();
}

void EditControl::selectWord()
{
    std::int32_t begin = caret;
    while (begin > 0 && !isWordDelimiter(text[static_cast<std::size_t>(begin) - 1])) {
        --begin;
    }
    std::int32_t end = caret;
    while (end < length && !isWordDelimiter(text[static_cast<std::size_t>(end)])) {
        ++end;
    }
    // A word that is already selected grows to its line, so in "foo bar" a double click on "bar"
    // gives 4 to 7 and the next one 0 to 7. Between two delimiters the empty word equals the empty
    // selection, and the line is taken at once. Caret and anchor stay at the click.
    if (begin == selectBegin && end == selectEnd) {
        begin = lineStart(caret);
        end = lineEnd(caret);
    }
    selectBegin = std::min(begin, end);
    selectEnd = std::max(begin, end);
}

void EditControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    const std::int32_t width = fullRect.width;
    const std::int32_t height = fullRect.height;
    std::int32_t sx = scrollX;
    std::int32_t sy = scrollY;
    // Outside the box the view scrolls by a quarter of the overshoot: at width 100, dx 120 adds 5
    // and dx -20 takes 5 away. The threshold of 4 pixels makes the smallest step 1 instead of 0.
    if (dx <= -kMargin) {
        sx += dx / 4;
    } else if (dx >= width + kMargin) {
        sx += (dx - width) / 4;
    }
    if (dy <= -kMargin) {
        sy += dy / 4;
    } else if (dy >= height + kMargin) {
        sy += (dy - height) / 4;
    }
    // Scrolling stops at the text's start as well as past its end.
    sx = std::max(sx, 0);
    sy = std::max(sy, 0);
    clampScroll(sx, sy);
    if (sx != scrollX || sy != scrollY) {
        scrollX = sx;
        scrollY = sy;
        if (scrollCallback) {
            scrollCallback(*this);
        }
    }
    // The pointer is held inside the box and the new scroll added, so the selection reaches to the
    // edge of what is now visible.
    placeCaret(getTextPosition(static_cast<float>(std::clamp(dx, 0, width) - kMargin + scrollX),
                               static_cast<float>(std::clamp(dy, 0, height) - kMargin + scrollY)));
    anchor = std::clamp(anchor, 0, length);
    selectBegin = std::min(anchor, caret);
    selectEnd = std::max(anchor, caret);
    procPaint();
}

void EditControl::onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta)
{
    if (scrollBar == nullptr) {
        return;
    }
    // Turns a point in this box's visible part into one relative to the scroll bar's, going
    // through their shared coordinates.
    scrollBar->onMouseWheel(x + clippedRect.x - scrollBar->clippedRect.x, y + clippedRect.y - scrollBar->clippedRect.y,
                            delta);
}

void EditControl::onMouseHover()
{
    if (hoverCallback) {
        hoverCallback();
    }
}

void EditControl::onRButtonDown(std::int32_t, std::int32_t)
{
    if (mouseCursor != nullptr) {
        mouseCursor->holdPressed();
    }
    Window::PopupMenu menu;
    createContextMenu(menu);
    menu.show();
}

void EditControl::createContextMenu(Window::PopupMenu& menu)
{
    // Menu items send the same control characters as the keys, so onChar does the work for both:
    // 24 cuts, 3 copies, 22 pastes, 127 deletes and 1 selects the whole text.
    const auto feed = [this](char32_t character) { return [this, character] { onChar(character); }; };
    if (hasSelection()) {
        menu.insertItem(L"切り取り", feed(24));
        menu.insertItem(L"コピー", feed(3));
    }
    menu.insertItem(L"貼り付け", feed(22));
    if (hasSelection()) {
        // Offered with a selection, since 127 without one would delete the character after the
        // caret.
        menu.insertItem(L"削除", feed(127));
    } else {
        menu.insertItem(L"すべてを選択", feed(1));
    }
}

// ---- keys and characters

bool EditControl::onKeyDown(std::int32_t key)
{
    // The hook comes before the box's own keys. Dropping the pending character messages keeps a
    // consumed Enter from arriving in onChar as a line break.
    if (keyHook && keyHook(key)) {
        Window::Shortcut::discardCharMessages();
        return true;
    }
    const bool shift = shiftHeld();
    const bool control = controlHeld();
    // The cases are virtual-key codes: arrows 37 to 40, Page Up and Down 33 and 34, End 35, Home
    // 36, Insert 45, Delete 46. Cases that break moved the caret and finish in afterCaretMove;
    // those calling onChar return, as it does its own follow-up. False leaves the key unhandled.
    switch (key) {
    case 37:
        placeCaret(caret - 1);
        break;
    case 39:
        placeCaret(caret + 1);
        break;
    case 38:
        editCursorUp(1);
        break;
    case 40:
        editCursorDown(1);
        break;
    case 33:
    case 34: {
        const float page = static_cast<float>(std::max(0, clippedRect.height - 2 * kMargin)) /
                           std::max(getLineHeight(), 1.0f);
        // Whole lines that fit the view, and at least one: a height of 108 less 8 at a line height
        // of 20 gives 5.
        const auto lines = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::floor(page)));
        if (key == 33) {
            editCursorUp(lines);
        } else {
            editCursorDown(lines);
        }
        break;
    }
    case 36:
        placeCaret(control ? 0 : lineStart(caret));
        break;
    case 35:
        placeCaret(control ? length : lineEnd(caret));
        break;
    case 45:
        if (control) {
            return onChar(3);
        }
        if (shift) {
            return onChar(22);
        }
        return false;
    case 46:
        if (shift && !control) {
            // Shift+Delete cuts a selection; without one it works as a backspace.
            return onChar(hasSelection() ? 24 : 8);
        }
        return onChar(127);
    default:
        return false;
    }
    afterCaretMove(shift);
    return true;
}

void EditControl::afterCaretMove(bool shift)
{
    // Extends from the anchor in either direction: anchor 5 and caret 2 select 2 to 5. Without
    // Shift the selection collapses to the caret.
    if (shift) {
        anchor = std::clamp(anchor, 0, length);
        selectBegin = std::min(anchor, caret);
        selectEnd = std::max(anchor, caret);
    } else {
        anchor = caret;
        selectBegin = selectEnd = caret;
    }
    caretShown = true;
    restartCaretTimer();
    updateScroll();
    updateImePosition();
    procPaint();
    hidePointer();
}

void EditControl::hidePointer()
{
    // Keys are no mouse messages, after which the dispatcher would apply the shape itself.
    if (mouseCursor != nullptr) {
        mouseCursor->setCursor(Window::CursorShape::Hidden);
        mouseCursor->updateWindowCursor();
    }
}

void EditControl::afterEdit()
{
    // The old selection numbers refer to text that is gone, so they collapse to the caret before
    // something draws them.
    anchor = caret;
    caretShown = true;
    selectBegin = selectEnd = caret;
    restartCaretTimer();
    // Has to precede changedRows, which compares the scroll position with the painted one and asks
    // for a full paint if it moved.
    updateScroll();
    updateImePosition();
    // A keystroke changes one line of a long text: painting every line shown was most of its cost.
    rowsOnly_ = changedRows(rowsTop_, rowsBottom_);
    procPaint();
    // Reset at once, so paints started elsewhere cover the whole box.
    rowsOnly_ = false;
    hidePointer();
    if (changeCallback) {
        // A copy: the callback may replace itself.
        const auto callback = changeCallback;
        callback(*this);
    }
}

bool EditControl::onChar(char32_t character)
{
    if (character < 32) {
        // Cut copies here, before its case below deletes the text. Without a selection the
        // clipboard keeps its content.
        if (hasSelection() && (character == 3 || character == 24)) {
            System::Clipboard::setText(text.substr(static_cast<std::size_t>(selectBegin),
                                                   static_cast<std::size_t>(selectEnd - selectBegin)));
        }
        switch (character) {
        case 1:
            // Caret and anchor stay where they were; just the selected range changes.
            selectBegin = 0;
            selectEnd = length;
            updateScroll();
            procPaint();
            hidePointer();
            return true;
        case 8:
            if (hasSelection()) {
                deleteText(selectBegin, selectEnd);
            } else {
                deleteText(caret - 1, caret);
            }
            afterEdit();
            return true;
        case 9:
            // Tab moves through the focus group if there is one, otherwise it is inserted like a
            // letter.
            if (focusGroup) {
                return moveGroupFocus(shiftHeld() ? -1 : 1);
            }
            break;
        case 13:
            // Enter goes on as a line feed through the same length and filter checks as a typed
            // character.
            character = L'\n';
            break;
        case 22: {
            std::wstring pasted;
            // Leaves before the selection is deleted, so a paste without text to paste changes
            // nothing.
            if (!System::Clipboard::getText(pasted)) {
                return true;
            }
            deleteText(selectBegin, selectEnd);
            insertText(pasted);
            afterEdit();
            return true;
        }
        case 24:
            deleteText(selectBegin, selectEnd);
            afterEdit();
            return true;
        default:
            return true;
        }
    } else if (character == 127) {
        if (hasSelection()) {
            deleteText(selectBegin, selectEnd);
        } else if (controlHeld()) {
            // Control+Delete clears up to the line feed but not the feed itself, so at a line's
            // end it deletes nothing.
            deleteText(caret, lineEnd(caret));
        } else {
            deleteText(caret, caret + 1);
        }
        afterEdit();
        return true;
    }
    // Comes before the length check, so that a selection can be typed over in a full box. With no
    // selection the range is empty and nothing is deleted.
    deleteText(selectBegin, selectEnd);
    const std::wstring one(1, static_cast<wchar_t>(character));
    if ((maxLength <= 0 || length < maxLength) && filterAccepts(one)) {
        text.insert(static_cast<std::size_t>(caret), one);
        ++caret;
        updateTextLayout();
    }
    afterEdit();
    return true;
}

void EditControl::onImeString(const std::wstring& committed)
{
    // The composition is cleared before afterEdit paints, or it would be drawn on top of the text
    // just committed.
    preeditText.clear();
    preeditCursor = 0;
    deleteText(selectBegin, selectEnd);
    insertText(committed);
    afterEdit();
}

void EditControl::onKillFocus(Window::WindowMouse*)
{
    if (scrollBar != nullptr) {
        acceptWheel = 0;
    }
    if (contextMenuEnabled) {
        acceptRightButton = 0;
    }
    // Cleared before the paint, which picks the border brush by it and draws no caret without it.
    focused = 0;
    anchor = caret;
    selectBegin = selectEnd = caret;
    caretTimer.clear();
    attachInputMethodClient(false);
    procPaint();
}

// ---- input method

void EditControl::compositionPoint(std::int32_t& x, std::int32_t& y, std::int32_t& height)
{
    float left = 0.0f;
    float top = 0.0f;
    float h = 0.0f;
    caretBox(left, top, h);
    // The caret's place in the same coordinates as fullRect: with fullRect.x 10, margin 4, caret
    // at 50 and scrollX 20, x is 44.
    x = fullRect.x + kMargin + static_cast<std::int32_t>(std::lround(left)) - scrollX;
    y = fullRect.y + kMargin + 1 + static_cast<std::int32_t>(std::lround(top)) - scrollY;
    height = static_cast<std::int32_t>(std::lround(h));
}

bool EditControl::procFocusIme(Window::InputMethodState& state)
{
    // Input is switched on for the window unless already associated, then this box becomes the
    // client, and last the window asks it for the caret's place and text.
    if (!state.associated && window != nullptr) {
        window->setInputMethodEnabled(true);
        state = Window::InputMethodState{true, window};
    }
    attachInputMethodClient(true);
    if (window != nullptr) {
        window->updateInputMethod();
    }
    return true;
}

void EditControl::updateImePosition()
{
    // A box without the focus must not trigger an update, since the input method then serves
    // another control.
    if (mouseCursor == nullptr || mouseCursor->getFocus() != this || window == nullptr) {
        return;
    }
    const Window::InputMethodState& state = mouseCursor->getInputMethodState();
    if (state.associated && state.window == window) {
        window->updateInputMethod();
    }
}

void EditControl::attachInputMethodClient(bool on)
{
    if (window == nullptr) {
        return;
    }
    if (on) {
        // The window holds one client. Detaching tests that it is still this one, so a box closing
        // late does not unhook its successor.
        window->setInputMethodClient(&imeClient_);
    } else if (window->inputMethodClient() == &imeClient_) {
        window->setInputMethodClient(nullptr);
    }
}

void EditControl::setPreedit(const std::wstring& preedit, std::int32_t cursor)
{
    if (preedit == preeditText && cursor == preeditCursor) {
        return;
    }
    // The composition stays apart from text, so length, caret and changeCallback are untouched
    // until onImeString commits it.
    preeditText = preedit;
    preeditCursor = std::clamp(cursor, 0, static_cast<std::int32_t>(preedit.size()));
    procPaint();
}

Platform::Ui::InputMethodClient::Answer EditControl::ImeClient::inputMethodQuery()
{
    Answer answer;
    answer.enabled = edit_.enabled != 0;
    edit_.compositionPoint(answer.cursorX, answer.cursorY, answer.cursorHeight);
    Resource::TextFormat& format = edit_.getTextFormat();
    answer.fontFamily = format.getName();
    answer.fontSize = format.get()->getFontSize();
    answer.surroundingText = edit_.text;
    answer.cursorPosition = edit_.caret;
    // The end of the selection opposite the caret: 2 to 6 with the caret at 6 gives 2. It is
    // worked out from the range because selectWord and select-all do not move anchor.
    answer.anchorPosition = edit_.hasSelection() ? (edit_.caret == edit_.selectBegin ? edit_.selectEnd : edit_.selectBegin)
                                                 : edit_.caret;
    return answer;
}

void EditControl::ImeClient::inputMethodPreedit(const std::wstring& preedit, int cursor)
{
    edit_.setPreedit(preedit, cursor);
}

// ---- painting

void EditControl::endOnEnterOrEscape()
{
    // Occupies keyHook, so another hook would replace it. Enter (13) and Escape (27) both end the
    // focus and leave the text as typed. Returning true makes onKeyDown drop the key's character.
    keyHook = [this](std::int32_t key) {
        if (key != 13 && key != 27) {
            return false;
        }
        if (mouseCursor != nullptr) {
            mouseCursor->killFocus(nullptr);
        } else {
            onKillFocus(nullptr);
        }
        return true;
    };
}

// Finds the vertical range, in layout coordinates, that differs between the last paint and now.
// False means the old picture cannot be reused, as after a scroll, a move, a focus change or a
// composition, and the whole box must be painted.
bool EditControl::changedRows(float& top, float& bottom)
{
    const Platform::Text::QtTextLayout* was = shown_.layout.get();
    const Platform::Text::QtTextLayout* now = textLayout.get();
    if (was == nullptr || now == nullptr || shown_.format != getTextFormat().get() || shown_.full != fullRect ||
        shown_.clipped != clippedRect || shown_.scrollX != scrollX || shown_.scrollY != scrollY ||
        shown_.focused != (focused != 0) || shown_.preedit || !preeditText.empty()) {
        return false;
    }
    // An inverted, empty range that the first min and max replace.
    top = std::numeric_limits<float>::infinity();
    bottom = -std::numeric_limits<float>::infinity();
    const auto addRows = [&top, &bottom](const Platform::Text::QtTextLayout& layout, std::int32_t from,
                                         std::int32_t to) {
        float x = 0.0f;
        float y = 0.0f;
        const Platform::Text::HitTestMetrics first =
            layout.hitTestTextPosition(static_cast<std::uint32_t>(std::max(from, 0)), false, x, y);
        const Platform::Text::HitTestMetrics last =
            to == from ? first : layout.hitTestTextPosition(static_cast<std::uint32_t>(std::max(to, 0)), false, x, y);
        top = std::min(top, first.top);
        bottom = std::max(bottom, last.top + last.height);
    };
    const std::wstring& before = was->getText();
    // The length of the common beginning of the old and new text, which is where the change
    // starts.
    const std::size_t start =
        static_cast<std::size_t>(std::mismatch(before.begin(), before.end(), text.begin(), text.end()).first -
                                 before.begin());
    if (start < before.size() || start < text.size()) {
        // Limits the common ending so that it cannot overlap the common beginning. For "aa" turned
        // into "aaa" the start is 2, the room is 0 and the inserted part is one "a".
        const std::size_t room = std::min(before.size(), text.size()) - start;
        std::size_t suffix = 0;
        while (suffix < room && before[before.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
            ++suffix;
        }
        const std::wstring_view removed(before.data() + start, before.size() - start - suffix);
        const std::wstring_view inserted(text.data() + start, text.size() - start - suffix);
        float x = 0.0f;
        float y = 0.0f;
        const Platform::Text::HitTestMetrics oldLine =
            was->hitTestTextPosition(static_cast<std::uint32_t>(start), false, x, y);
        const Platform::Text::HitTestMetrics newLine =
            now->hitTestTextPosition(static_cast<std::uint32_t>(start), false, x, y);
        // Lines above the change keep their place; those below move when the line count or the
        // changed line's height differs.
        const bool linesMove = removed.find(L'\n') != std::wstring_view::npos ||
                               inserted.find(L'\n') != std::wstring_view::npos || oldLine.top != newLine.top ||
                               oldLine.height != newLine.height;
        top = std::min(top, newLine.top);
        // Infinity means down to the end of the box; procPaint cuts it to the visible bottom.
        bottom = std::max(bottom, linesMove ? std::numeric_limits<float>::infinity() : newLine.top + newLine.height);
    }
    // Old rows as well as new ones are needed: the former caret and selection must be erased where
    // they stood, not just drawn at their new place.
    addRows(*was, shown_.caret, shown_.caret);
    addRows(*now, caret, caret);
    if (shown_.selectBegin < shown_.selectEnd) {
        addRows(*was, shown_.selectBegin, shown_.selectEnd);
    }
    if (selectBegin < selectEnd) {
        addRows(*now, selectBegin, selectEnd);
    }
    return true;
}

void EditControl::procPaint()
{
    const Window::WindowRect& c = clippedRect;
    if (!preparePaint()) {
        // Forgets the painted state, so the next paint that can run does not take the row
        // shortcut.
        shown_.layout.reset();
        return;
    }
    {
        const PaintScope paint(*this);
        const std::int32_t w = fullRect.width;
        const std::int32_t h = fullRect.height;
        // The inner area is what lies within the margins and within the visible part; either can
        // be the tighter limit.
        std::int32_t left = std::max(fullRect.x + kMargin, c.x);
        std::int32_t top = std::max(fullRect.y + kMargin, c.y);
        const std::int32_t right = std::min(fullRect.x + w - kMargin, c.x + c.width);
        std::int32_t bottom = std::min(fullRect.y + h - kMargin, c.y + c.height);
        // Only the changed rows across the inner area; the border and the margins stay as painted.
        std::optional<ClipScope> rows;
        if (rowsOnly_) {
            const float textTop = static_cast<float>(fullRect.y + kMargin - scrollY);
            // Layout rows become target rows, rounded outward so that partly touched pixels are
            // included. The bounds of one billion keep an infinite edge from reaching the integer
            // cast, where it would be undefined.
            top = std::max(top, static_cast<std::int32_t>(std::max(-1.0e9f, std::floor(textTop + rowsTop_))));
            bottom = std::min(bottom, static_cast<std::int32_t>(std::min(1.0e9f, std::ceil(textTop + rowsBottom_))));
            if (right <= left || bottom <= top) {
                // Nothing to draw: an empty width makes the test for the inner area below fail as
                // well.
                left = right;
            } else {
                rows.emplace(*this, left, top, right, bottom, true);
                // Set again after the nested clip, because the fill below counts from the full
                // rectangle's corner.
                originX = fullRect.x;
                originY = fullRect.y;
            }
        }
        if (!rowsOnly_ || rows) {
            fillRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), backgroundBrush->createResource());
        }
        if (!rowsOnly_) {
            drawRectangle(0, 0, w, h, (focused ? brushes->borderFocus : brushes->border).createResource(), 2, nullptr);
        }
        if (right > left && bottom > top) {
            const ClipScope inner(*this, left, top, right, bottom, true);
            originX = fullRect.x - scrollX + kMargin;
            originY = fullRect.y - scrollY + kMargin;
            // The selection goes under the text, so the characters stay readable on its colour.
            drawSelectRange();
            drawTextLayout(*textLayout.get(), 0.0f, 0.0f, brushes->text.createResource());
            if (!preeditText.empty()) {
                // The composition covers the text at the caret, underlined, until it is committed.
                float caretLeft = 0.0f;
                float caretTop = 0.0f;
                float caretHeight = 0.0f;
                caretBox(caretLeft, caretTop, caretHeight);
                const Platform::Text::QtTextLayout preedit(*getTextFormat().get(), preeditText, 65536.0f, 65536.0f);
                const Platform::Text::TextMetrics size = preedit.getMetrics();
                // Trailing spaces count, so the fill and underline also cover a composition that
                // ends in a blank.
                const float width = std::ceil(size.widthIncludingTrailingWhitespace);
                fillRectangle(caretLeft, caretTop, caretLeft + width, caretTop + caretHeight,
                              backgroundBrush->createResource());
                drawTextLayout(preedit, caretLeft, caretTop, brushes->text.createResource());
                const auto underlineY = static_cast<std::int32_t>(std::floor(caretTop + caretHeight)) - 1;
                drawLine(static_cast<std::int32_t>(caretLeft), underlineY,
                         static_cast<std::int32_t>(caretLeft + width), underlineY, brushes->text.createResource(), 1,
                         nullptr);
            }
        }
    }
    // Drawn after the paint's clips have ended, since drawCursor sets its own. The caret is
    // painted as shown whatever the blink phase, and not at all without the focus.
    drawCursor(true);
    // Recorded last, when it matches the screen. Keeping the layout here lets changedRows compare
    // old text and rows after textLayout has been replaced.
    shown_ = Shown{textLayout.resource, getTextFormat().get(), fullRect, clippedRect, scrollX, scrollY, caret,
                   selectBegin, selectEnd, focused != 0, !preeditText.empty()};
}

void EditControl::drawSelectRange()
{
    if (!hasSelection() || hitTestCapacity == 0) {
        return;
    }
    // A range can give several boxes, for instance one per line, and each is filled separately.
    const std::vector<Platform::Text::HitTestMetrics> boxes = textLayout.get()->hitTestTextRange(
        static_cast<std::uint32_t>(selectBegin), static_cast<std::uint32_t>(selectEnd - selectBegin), 0.0f, 0.0f);
    for (const Platform::Text::HitTestMetrics& box : boxes) {
        fillRectangle(box.left, box.top, box.left + box.width, box.top + box.height,
                      brushes->textSelect.createResource());
    }
}

void EditControl::drawCursor(bool shown)
{
    const Window::WindowRect& c = clippedRect;
    if (!focused || !preparePaint()) {
        return;
    }
    float left = 0.0f;
    float top = 0.0f;
    float height = 0.0f;
    caretBox(left, top, height);
    // One pixel column in target coordinates: fullRect.x 10, left 50.6, scrollX 20 and margin 4
    // give 44, as the fraction is cut off.
    const std::int32_t x = fullRect.x + static_cast<std::int32_t>(left) - scrollX + kMargin;
    const std::int32_t y = fullRect.y + static_cast<std::int32_t>(std::lround(top)) - scrollY + kMargin;
    const auto h = static_cast<std::int32_t>(std::lround(height));
    // The column, cut by the inner clip and the visible part.
    const std::int32_t clipLeft = std::max({x, fullRect.x + kMargin, c.x});
    const std::int32_t clipTop = std::max({y, fullRect.y + kMargin, c.y});
    const std::int32_t clipRight = std::min({x + 1, fullRect.x + fullRect.width - kMargin, c.x + c.width});
    const std::int32_t clipBottom = std::min({y + h, fullRect.y + fullRect.height - kMargin, c.y + c.height});
    if (clipRight <= clipLeft || clipBottom <= clipTop) {
        return;
    }
    const ClipScope clip(*this, clipLeft, clipTop, clipRight, clipBottom, true);
    // The coordinates below already include fullRect, so the origin must be zero or they would be
    // shifted twice.
    originX = 0;
    originY = 0;
    if (shown) {
        fillRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                      static_cast<float>(y + h), brushes->text.createResource());
        return;
    }
    // Hiding the caret fills its column with the background and draws the text again; the clip
    // limits both to that column, which restores the glyph parts beneath it.
    fillRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1), static_cast<float>(y + h),
                  backgroundBrush->createResource());
    drawTextLayout(*textLayout.get(), static_cast<float>(fullRect.x - scrollX + kMargin),
                   static_cast<float>(fullRect.y - scrollY + kMargin), brushes->text.createResource());
}

}  // namespace Control
