#include "window/WindowControlRenderTarget.h"

#include "media/RenderTargetWindow.h"

namespace Window {

WindowControlRenderTarget::WindowControlRenderTarget(WindowControlList* list, std::int32_t x, std::int32_t y,
                                                     std::int32_t width, std::int32_t height)
    : WindowControl(list, x, y, width, height)
{
    placeOnHost(*list->host);
}

WindowControlRenderTarget::WindowControlRenderTarget(WindowControl* parent, std::int32_t x, std::int32_t y,
                                                     std::int32_t width, std::int32_t height)
    : WindowControl(parent, x, y, width, height)
{
    placeOnHost(*list->host);
}

bool WindowControlRenderTarget::canPaint() const
{
    return visible && clippedRect.width > 0 && clippedRect.height > 0 && target != nullptr;
}

bool WindowControlRenderTarget::preparePaint()
{
    if (list == nullptr || list->host == nullptr) {
        return false;
    }
    placeOn(*list->host);
    return canPaint();
}

WindowControlRenderTarget::PaintScope::PaintScope(WindowControlRenderTarget& control)
    : clip_(control, control.clippedRect.x, control.clippedRect.y, control.clippedRect.x + control.clippedRect.width,
            control.clippedRect.y + control.clippedRect.height, true)
{
    control.originX = control.fullRect.x;
    control.originY = control.fullRect.y;
}

void WindowControlRenderTarget::placeOnHost(Media::RenderTargetWindow& host)
{
    placeOn(host);
    brushes = &host.brushes;
    images = &host.images;
}

}  // namespace Window
