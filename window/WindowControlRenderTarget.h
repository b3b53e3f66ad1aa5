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

protected:
    // True when some of the control shows and there is a surface to draw on.
    bool canPaint() const;
    // canPaint after placing the control on its window's surface, which may
    // have been made after the control.
    bool preparePaint();
    // The draw of one paint, clipped to the visible part, with the origin at the full
    // rectangle's corner, so a partly hidden control is drawn in place and cut by its parent.
    class PaintScope {
    public:
        explicit PaintScope(WindowControlRenderTarget& control);

    private:
        Media::RenderTarget::ClipScope clip_;
    };

private:
    void placeOnHost(Media::RenderTargetWindow& host);
};

}  // namespace Window
