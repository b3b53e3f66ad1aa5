/*
 * Drives one tooltip window from a single shared state record that holds the window, its text,
 * whether it is up and how long it stays. The showing functions differ only in how they find text
 * and place, and end in show, which makes the window on first use, sets the duration, translates
 * and cuts the text and moves the tip. A positive duration is ended by the timer, a negative one
 * by hideOnMove; both go through hide, which clears the duration and the timer together. An exit
 * listener of the event service releases the window through forgetWindow.
 */
#include "window/ToolTips.h"

#include <cstdarg>
#include <memory>

#include "core/EventService.h"
#include "core/Exception.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/Timer.h"
#include "core/TranslateService.h"

namespace Window {

namespace {

// Interface thread only, as the tip itself.
struct State {
    std::unique_ptr<Platform::Ui::ToolTipWindow> window;
    std::wstring text;
    bool shown = false;
    std::int32_t duration = 0;
    System::Timer timer;
    // The service whose exit list holds the subscription keyed by the address of this state; null
    // while there is none.
    Event::EventService* exitOwner = nullptr;
};

State& state()
{
    static State s;
    return s;
}

void forgetWindow()
{
    State& s = state();
    ToolTips::hide();
    // The remembered pointer is used only when it is still the current service, so a service that
    // was replaced or is gone is not touched.
    if (s.exitOwner != nullptr && s.exitOwner == System::Singleton<Event::EventService>::getInstance()) {
        s.exitOwner->exitListeners.unsubscribe(&s);
    }
    s.exitOwner = nullptr;
    s.window.reset();
    // show skips setText when the text is unchanged, so a kept text would leave the next window
    // without it.
    s.text.clear();
}

void initialize()
{
    State& s = state();
    System::checkHResult(Platform::Ui::ToolTipWindow::create(s.window), "Platform::Ui::ToolTipWindow::create",
                         "Window::ToolTips::initialize");
    ToolTips::hide();
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->exitListeners.subscribe(&s, [] {
            State& at = state();
            // The listener list is being called; it drops its entries itself.
            at.exitOwner = nullptr;
            forgetWindow();
        });
        s.exitOwner = events;
    }
}

std::wstring formatted(const wchar_t* format, va_list args)
{
    std::wstring text = System::vformatWide(format, args);
    if (text.size() > ToolTips::kMaxText) {
        text.resize(ToolTips::kMaxText);
    }
    return text;
}

}  // namespace

void ToolTips::show(Platform::Ui::ScreenPoint point, const std::wstring& text, std::int32_t duration)
{
    State& s = state();
    if (!s.window) {
        initialize();
    }
    if (duration == 0) {
        // A tip without a time limit must not be ended by the timer of the showing before it.
        if (s.duration != 0) {
            s.duration = 0;
            s.timer.clear();
        }
    } else {
        s.duration = duration;
        if (duration > 0) {
            s.timer.set(static_cast<std::uint32_t>(duration), [] {
                const State& now = state();
                // Read again when the timer fires: a tip already hidden, or shown since with
                // duration 0, is left alone.
                if (now.duration != 0 && now.shown) {
                    hide();
                }
            });
        }
    }
    std::wstring shown = Translate::TranslateService::translateMessage(text);
    if (shown.size() > kMaxText) {
        shown.resize(kMaxText);
    }
    // Compared after translation and cutting, so showing the same message again only moves the
    // tip.
    if (shown != s.text) {
        s.text = shown;
        s.window->setText(s.text);
    }
    s.window->move(point);
    if (!s.shown) {
        s.shown = true;
        s.window->setVisible(true);
    }
    // Measured after the text is set, since the width depends on it. With a desktop from 0 to
    // 1920, a tip at 1900 that is 100 wide overhangs by 80 and moves to 1820.
    const Platform::Ui::ScreenRect desktop = Platform::Ui::virtualScreen(Platform::Ui::screenRects());
    const Platform::Ui::ScreenRect tip = s.window->rect();
    const int overhang = tip.x + tip.width - (desktop.x + desktop.width);
    if (desktop.width > 0 && overhang > 0) {
        point.x -= overhang;
        s.window->move(point);
    }
}

void ToolTips::showAtCursor(const std::wstring& text, std::int32_t duration)
{
    Platform::Ui::ScreenPoint point = Platform::Ui::cursorPosition();
    point.y += Platform::Ui::cursorHeight();
    show(point, text, duration);
}

void ToolTips::showFormatAtCursorUntilMove(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = formatted(format, args);
    va_end(args);
    showAtCursor(text, -1);
}

void ToolTips::showFormatAtCursor(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring text = formatted(format, args);
    va_end(args);
    showAtCursor(text, 0);
}

void ToolTips::showBelowWindow(const Platform::Ui::ScreenRect& window, const std::wstring& caption,
                               const std::wstring& text)
{
    // Only the caption is translated here; the joined text passes through the translation in show
    // once more.
    const std::wstring shown = Translate::TranslateService::translateMessage(caption) + L" " + text;
    show({window.x, window.y + window.height + 1}, shown, kBelowWindowDuration);
}

void ToolTips::hide()
{
    State& s = state();
    if (!s.shown) {
        return;
    }
    s.shown = false;
    s.duration = 0;
    s.timer.clear();
    if (s.window) {
        s.window->setVisible(false);
    }
}

void ToolTips::hideOnMove()
{
    const State& s = state();
    if (s.duration < 0 && s.shown) {
        hide();
    }
}

bool ToolTips::isShown()
{
    return state().shown;
}

std::int32_t ToolTips::getDuration()
{
    return state().duration;
}

const std::wstring& ToolTips::getText()
{
    return state().text;
}

const Platform::Ui::ToolTipWindow* ToolTips::getWindow()
{
    return state().window.get();
}

void ToolTips::reset()
{
    forgetWindow();
    State& s = state();
    // hide returns early when no tip is up, so these two are cleared here in either case.
    s.duration = 0;
    s.timer.clear();
}

}  // namespace Window
