/*
 * Shows the balloon that reports a finished file output and takes its icon away again. Showing
 * first removes an earlier icon, then starts a timer; the timer, the exit listener and the next
 * notification all go through the same removal. They share one function-local state, which is
 * touched without a lock and so belongs to a single thread.
 */
#include "window/WindowService.h"

#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Timer.h"
#include "core/TranslateService.h"
#include "window/WindowFooter.h"
#include "platform/shell/TrayIcon.h"

namespace Window {

namespace {

constexpr int kBalloonMilliseconds = 5000;

struct NotifyState {
    bool iconShown = false;
    System::Timer iconTimer;
    // The event service already subscribed to, compared by address so that repeated notifications
    // add one exit listener per service instance.
    Event::EventService* exitOwner = nullptr;
};

// Interface thread only.
NotifyState& notifyState()
{
    static NotifyState state;
    return state;
}

// Counts wchar_t units: with length 255, a text of 300 keeps its first 255 and a shorter one
// passes unchanged.
std::wstring cut(std::wstring text, std::size_t length)
{
    if (text.size() > length) {
        text.resize(length);
    }
    return text;
}

}  // namespace

void WindowService::notifyFileOutputComplete()
{
    NotifyState& state = notifyState();
    auto* events = System::Singleton<Event::EventService>::getInstance();
    // The icon never outlives the program.
    if (events != nullptr && state.exitOwner != events) {
        events->exitListeners.subscribe(&state, [] { removeNotifyIcon(); });
        state.exitOwner = events;
    }
    const std::wstring message = Translate::TranslateService::translateMessage(L"ファイル出力が完了しました");
    removeNotifyIcon();
    if (!Platform::Shell::showTrayMessage(cut(L"Quelmo Vantor2", 63), cut(message, 255), kBalloonMilliseconds)) {
        System::Log::infoW("Window::WindowService::notifyFileOutputComplete", L"notification area unavailable: %s",
                           message.c_str());
        // Without a balloon the footer tells it, until the user acts again.
        if (auto* windows = System::Singleton<WindowService>::getInstance()) {
            windows->getFooter().setNotice(message);
        }
    }
    state.iconShown = true;
    state.iconTimer.set(kBalloonMilliseconds, [] { removeNotifyIcon(); });
}

void WindowService::removeNotifyIcon()
{
    NotifyState& state = notifyState();
    if (!state.iconShown) {
        return;
    }
    Platform::Shell::hideTrayIcon();
    state.iconShown = false;
    // Ends the pending countdown, so that it cannot remove an icon shown later.
    state.iconTimer.clear();
}

}  // namespace Window
