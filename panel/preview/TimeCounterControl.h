#pragma once

#include <cstdint>
#include <functional>

#include "media/resource/ResourceService.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

// The time of a player bar's position, at its left.
class TimeCounterControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    // The width is that of "00:00:00.00" in the counter's font.
    TimeCounterControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t height);

    void procPaint() override;
    // The width of "00:00:00.00" rounded up, plus 2; 0 without fonts.
    static std::int32_t measureWidth();

    // Seconds; none shows 0.
    std::function<double()> timeSource;
};

}  // namespace Component
