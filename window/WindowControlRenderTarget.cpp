/*
 * Ties a drawing control to its list's host window: both constructors end in placeOnHost, which
 * takes over the host's surface and points at the host's own brush and image sets.
 */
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
    // This is the inherited member, which the base constructor has to fill first.
    placeOnHost(*list->host);
}

void WindowControlRenderTarget::placeOnHost(Media::RenderTargetWindow& host)
{
    placeOn(host);
    brushes = &host.brushes;
    images = &host.images;
}

}  // namespace Window
