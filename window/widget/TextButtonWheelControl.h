#pragma once

#include <cstdint>
#include <functional>

#include "window/widget/TextButtonControl.h"

namespace Control {

// A text button that also takes the mouse wheel.
class TextButtonWheelControl : public TextButtonControl {
public:
    TextButtonWheelControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, std::int32_t alignment);
    TextButtonWheelControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height, std::int32_t alignment);
    // Inside a layout box.
    TextButtonWheelControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height, std::int32_t alignment);

    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    // True unless the owner gave both a wheel action and a predicate, which then decides.
    bool acceptsWheel() override;

    std::function<void(TextButtonWheelControl&, std::int32_t delta)> wheelAction;
    // The owner's answer to whether the wheel is taken now.
    std::function<bool(TextButtonWheelControl&)> acceptWheelAction;
};

}  // namespace Control
