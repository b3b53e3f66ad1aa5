#include "window/widget/RepeatClickButtonControl.h"

#include "core/SettingService.h"
#include "core/Singleton.h"

namespace Control {

namespace {

// The desktop's keyboard repeat, in milliseconds; its defaults where no settings exist.
std::uint32_t repeatDelay()
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return static_cast<std::uint32_t>(settings != nullptr ? settings->system.keyboardDelay : 500);
}

std::uint32_t repeatInterval()
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return static_cast<std::uint32_t>(settings != nullptr ? settings->system.keyboardRepeat : 100);
}

}  // namespace

RepeatClickButtonControl::RepeatClickButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                                   std::int32_t width, std::int32_t height, const Media::Icon* icon)
    : IconButtonControl(list, x, y, width, height)
{
    this->icon = icon;
}

RepeatClickButtonControl::RepeatClickButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x,
                                                   std::int32_t y, std::int32_t width, std::int32_t height)
    : IconButtonControl(parent, x, y, width, height)
{
    framed = true;
}

RepeatClickButtonControl::RepeatClickButtonControl(Window::WindowControl* parent, std::int32_t x,
                                                   std::int32_t y, std::int32_t width, std::int32_t height)
    : IconButtonControl(parent, x, y, width, height)
{
    framed = true;
}

RepeatClickButtonControl::~RepeatClickButtonControl()
{
    try {
        repeatTimer.clear();
    } catch (const std::exception&) {
        // Logged where it was raised; a destructor must not throw.
    }
}

void RepeatClickButtonControl::click()
{
    if (clickCallback) {
        const auto callback = clickCallback;
        callback(*this);
    }
}

void RepeatClickButtonControl::onLButtonDown(std::int32_t, std::int32_t)
{
    if (pressCallback) {
        const auto callback = pressCallback;
        callback(*this);
    }
    holdPress();
    procPaint();
    click();
    // A click that ended the press (a dialog it opened took the capture) must not leave
    // the timer running with no release to stop it.
    if (dragging) {
        repeatTimer.set(repeatDelay(), [this] { firstRepeat(); });
    }
}

void RepeatClickButtonControl::firstRepeat()
{
    click();
    if (dragging) {
        repeatTimer.set(repeatInterval(), [this] { click(); });
    }
}

void RepeatClickButtonControl::onCaptureEnd()
{
    repeatTimer.clear();
    procPaint();
    if (releaseCallback) {
        const auto callback = releaseCallback;
        callback(*this);
    }
}

}  // namespace Control
