#pragma once

#include <cstdint>
#include <functional>

#include "media/resource/StyleBrushSet.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

// A plain area of a panel: filled with an optional style brush, then drawn by its owner
// through the paint callback, in the control's coordinates and clip.
class RectControl : public Window::WindowControlRenderTarget {
public:
    using Brush = Resource::StyleBrushSet::Solid;

    // Null brush: no fill.
    RectControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, Brush* fillBrush);
    RectControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, Brush* fillBrush);
    ~RectControl() override;

    void procPaint() override;

    Brush* fillBrush;
    std::function<void(RectControl&)> paintCallback;
};

}  // namespace Control
