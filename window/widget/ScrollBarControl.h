#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "media/resource/StyleBrushSet.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

class RepeatClickButtonControl;

// The drawn scroll bar: two repeating arrow buttons, a track and a thumb in proportion to the
// visible window [first, last] of the range [minimum, maximum]. It never moves itself: user
// actions ask the owner through the change callback, and the owner sets the position back.
class ScrollBarControl : public Window::WindowControlRenderTarget {
public:
    // The thumb, a target of its own above the bar.
    class BarMouse : public Window::WindowMouse {
    public:
        explicit BarMouse(ScrollBarControl& bar);
        void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
        void onLButtonDown(std::int32_t x, std::int32_t y) override;
        void onMouseEnter() override;
        void onMouseLeave() override;
        void onCaptureEnd() override;

        ScrollBarControl& bar;
        // In window coordinates.
        Window::WindowRect area;
    };

    // A height of 0 or less stretches the bar vertically, a width of 0 or less horizontally.
    ScrollBarControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);
    ScrollBarControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);
    ~ScrollBarControl() override;

    void initialize(std::int32_t width, std::int32_t height);
    // Owners set minimum and maximum, then this. A range whose maximum lies below its minimum
    // holds the one value maximum.
    void setPosition(std::int32_t first, std::int32_t last);
    // Centres the window on the ratio (0 to 1) of the range.
    void setPositionRatio(float ratio);
    // Asks the owner to show the window from there, clamped so that it stays in the range.
    void scrollTo(std::int32_t newFirst);

    // A page click on the track.
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void procPaint() override;
    void procMove() override;

    // The thumb's place from the fractions and the track length.
    void updateThumb();

    using Brush = Resource::StyleBrushSet::Solid;
    Brush* barBrush;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t step = 1;
    bool vertical = false;
    std::int32_t arrowLength = 0;
    std::int32_t trackLength = 0;
    float thumbStartFraction = 0.0f;
    float thumbEndFraction = 1.0f;
    // Pixels from the track's start; the thumb reaches 3 beyond its exact extent at each end.
    float thumbStart = 0.0f;
    float thumbEnd = 0.0f;
    std::int32_t dragStartPosition = 0;
    std::function<void(ScrollBarControl&, std::int32_t)> changeCallback;
    Window::WindowControlList arrowList;
    std::unique_ptr<RepeatClickButtonControl> firstArrow;
    std::unique_ptr<RepeatClickButtonControl> secondArrow;
    BarMouse thumb;
};

}  // namespace Control
