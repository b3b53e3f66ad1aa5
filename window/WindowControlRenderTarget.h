#pragma once

#include <cstdint>

#include "media/RenderTarget.h"
#include "window/WindowControl.h"

namespace Resource {
class StyleBrushSet;
class StyleImageSet;
}  // namespace Resource

namespace Window {

// A control that draws: it paints on its host window's surface, shares that window's draw
// count, and draws with that window's style brushes and pictures. Every widget derives from it.
class WindowControlRenderTarget : public WindowControl, public Media::RenderTarget {
public:
    // The list must have a host window.
    WindowControlRenderTarget(WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height);
    // Any parent control, also one that does not draw (a layout box).
    WindowControlRenderTarget(WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height);

    Resource::StyleBrushSet* brushes = nullptr;
    Resource::StyleImageSet* images = nullptr;

private:
    void placeOnHost(Media::RenderTargetWindow& host);
};

}  // namespace Window
