/*
 * Adds the mouse wheel to a text button by passing it on to callbacks the owner sets. The
 * constructors switch wheel acceptance on, acceptsWheel gives the answer for the moment, and a
 * wheel event then reaches the action with the button and the delta.
 */
#include "window/widget/TextButtonWheelControl.h"

namespace Control {

TextButtonWheelControl::TextButtonWheelControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                               std::int32_t width, std::int32_t height, std::int32_t alignment)
    : TextButtonControl(list, x, y, width, height, alignment)
{
    acceptWheel = 1;
}

TextButtonWheelControl::TextButtonWheelControl(Window::WindowControlRenderTarget* parent, std::int32_t x,
                                               std::int32_t y, std::int32_t width, std::int32_t height,
                                               std::int32_t alignment)
    : TextButtonControl(parent, x, y, width, height, alignment)
{
    acceptWheel = 1;
}

TextButtonWheelControl::TextButtonWheelControl(Window::WindowControl* parent, std::int32_t x,
                                               std::int32_t y, std::int32_t width, std::int32_t height,
                                               std::int32_t alignment)
    : TextButtonControl(parent, x, y, width, height, alignment)
{
    acceptWheel = 1;
}

void TextButtonWheelControl::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    // Without an action the event ends here, since the base handler is not called.
    if (wheelAction) {
        // A copy: the action may rebuild the panel that holds the button.
        const auto action = wheelAction;
        // No member may be used after this call, as the button may be gone by then.
        action(*this, delta);
    }
}

bool TextButtonWheelControl::acceptsWheel()
{
    // A predicate set without an action is not asked.
    if (wheelAction && acceptWheelAction) {
        return acceptWheelAction(*this);
    }
    return true;
}

}  // namespace Control
