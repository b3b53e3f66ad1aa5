#pragma once

#include <cstdint>
#include <functional>

#include "project/FrameZoom.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

// The timeline's zoom gauge: one bar per step of the zoom table, lit up to the current step.
// A click or a drag sets a zoom between two neighbouring levels, the wheel steps through the
// table. It hands the new zoom to its owner, which applies it and updates the gauge.
class ZoomGaugeControl : public Window::WindowControlRenderTarget {
public:
    ZoomGaugeControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);
    ZoomGaugeControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void onMouseHover() override;
    void procPaint() override;
    void procMove() override;

    // Calls onZoom unless the value is the current zoom.
    void applyZoom(const Edit::FrameZoom& record);
    // The zoom at x of the gauge: interpolated between the levels of the bar there and the next.
    void zoomAt(std::int32_t x);

    std::int32_t zoom = 0;
    std::int32_t barCount = 0;
    std::int32_t barWidth = 1;
    std::int32_t barOffset = 0;
    std::int32_t litCount = 0;
    std::function<void(ZoomGaugeControl&, const Edit::FrameZoom&)> onZoom;
};

}  // namespace Control
