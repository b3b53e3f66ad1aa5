/*
 * Turns mouse events into repaints and a click callback, and supplies the steps that button
 * widgets build their own paint from. The handlers for enter, leave and capture end just call the
 * virtual procPaint, which reads enabled, dragging and hovered to pick its brush. A paint asks
 * canPaint first, then keeps a PaintScope alive while fillBody, the widget's content and drawFrame
 * draw.
 */
#include "window/widget/ButtonControl.h"

#include "core/Singleton.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"

namespace Control {

ButtonControl::ButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height)
{
}

ButtonControl::ButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height)
{
}

ButtonControl::ButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height)
{
}

ButtonControl::~ButtonControl() = default;

ButtonControl::Brush& ButtonControl::getBodyBrush(const Window::WindowMouse& state, Resource::StyleBrushSet& brushes)
{
    // The order of the tests is the priority: a disabled button keeps the disabled colour even
    // while pressed, and a press wins over the hover that goes with it.
    if (!state.enabled) {
        return brushes.buttonBodyDisable;
    }
    if (state.dragging) {
        return brushes.buttonBodyPress;
    }
    if (state.hovered) {
        return brushes.buttonBodyHover;
    }
    return brushes.buttonBody;
}

ButtonControl::Brush& ButtonControl::getBodyBrush()
{
    return getBodyBrush(*this, *brushes);
}

void ButtonControl::holdPress()
{
    if (mouseCursor != nullptr) {
        mouseCursor->holdPressed();
    }
}

void ButtonControl::onLButtonDown(std::int32_t, std::int32_t)
{
    // The press is held and painted before the callback, so a callback that takes long runs with
    // the button already drawn as pressed.
    holdPress();
    procPaint();
    if (clickCallback) {
        // A copy: the callback may replace itself.
        const auto callback = clickCallback;
        callback(*this);
    }
}

void ButtonControl::onMouseEnter()
{
    procPaint();
}

void ButtonControl::onMouseLeave()
{
    procPaint();
}

void ButtonControl::onCaptureEnd()
{
    procPaint();
}

void ButtonControl::onMouseHover()
{
    if (toolTipText.empty()) {
        return;
    }
    Window::ToolTips::showAtCursor(toolTipText, -1);
}

bool ButtonControl::canPaint() const
{
    return visible && clippedRect.width > 0 && clippedRect.height > 0 && target != nullptr;
}

// The clip takes edges, not sizes: x 10 with width 30 ends at 40. The origin comes from fullRect
// instead, so with fullRect.x 10 and clippedRect.x 30 the first 20 pixels of the drawing are cut
// off.
ButtonControl::PaintScope::PaintScope(ButtonControl& button)
    : clip_(button, button.clippedRect.x, button.clippedRect.y, button.clippedRect.x + button.clippedRect.width,
            button.clippedRect.y + button.clippedRect.height, true)
{
    button.originX = button.fullRect.x;
    button.originY = button.fullRect.y;
}

void ButtonControl::fillBody(Brush& brush)
{
    fillRectangle(0.0f, 0.0f, static_cast<float>(fullRect.width), static_cast<float>(fullRect.height),
                  brush.createResource());
}

void ButtonControl::drawFrame()
{
    drawRectangle(0, 0, fullRect.width, fullRect.height, brushes->border.createResource(), 2, nullptr);
}

}  // namespace Control
