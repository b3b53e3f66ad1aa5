/*
 * Fills a rectangle with an optional brush and leaves the rest of the drawing to a callback set by
 * the owner. A paint first checks that there is something to show, then attaches to the host's
 * surface, clips to the visible part, and only then fills and calls back.
 */
#include "window/widget/RectControl.h"

#include "media/RenderTargetWindow.h"

namespace Control {

RectControl::RectControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, Brush* fillBrush)
    : WindowControlRenderTarget(list, x, y, width, height), fillBrush(fillBrush)
{
}

RectControl::RectControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, Brush* fillBrush)
    : WindowControlRenderTarget(parent, x, y, width, height), fillBrush(fillBrush)
{
}

RectControl::~RectControl()
{
    paintCallback = nullptr;
}

void RectControl::procPaint()
{
    const Window::WindowRect& c = clippedRect;
    if (!visible || c.width <= 0 || c.height <= 0 || list->host == nullptr) {
        return;
    }
    // The window's surface may have been made after this control.
    placeOn(*list->host);
    if (target == nullptr) {
        return;
    }
    const ClipScope clip(*this, c.x, c.y, c.x + c.width, c.y + c.height, true);
    // The origin comes from the full rectangle, not the clipped one, so the content keeps its
    // place when part of the control is cut off.
    originX = fullRect.x;
    originY = fullRect.y;
    if (fillBrush != nullptr) {
        fillArea(fillBrush->createResource());
    }
    if (paintCallback) {
        paintCallback(*this);
    }
}

}  // namespace Control
