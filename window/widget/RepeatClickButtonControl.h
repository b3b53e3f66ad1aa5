#pragma once

#include <functional>

#include "core/Timer.h"
#include "window/widget/IconButtonControl.h"

namespace Control {

// An icon button that clicks again while held: once on the press, again after the keyboard
// repeat delay, then once per keyboard repeat interval until the release.
class RepeatClickButtonControl : public IconButtonControl {
public:
    // Unframed.
    RepeatClickButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, const Media::Icon* icon = nullptr);
    // Framed, for the player bar.
    RepeatClickButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height);
    RepeatClickButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height);
    // A button destroyed while held stops repeating.
    ~RepeatClickButtonControl() override;

    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    // The release, or the capture lost: the repeat stops.
    void onCaptureEnd() override;

    std::function<void(RepeatClickButtonControl&)> pressCallback;
    std::function<void(RepeatClickButtonControl&)> releaseCallback;
    System::Timer repeatTimer;

private:
    void click();
    void firstRepeat();
};

}  // namespace Control
