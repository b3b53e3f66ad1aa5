#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "window/WindowControlRenderTarget.h"

namespace Control {

// The player's horizontal position bar: a thin track, a thumb at the value, a marked range
// (a band with end markers), a selected range (a band inside the track) and a label at the
// bottom-right. A click jumps to the clicked value and drags on from there. The bar never
// moves itself: it asks its owner through onChange, and the owner sets the value back.
class TrackBarControl : public Window::WindowControlRenderTarget {
public:
    // The thumb, a target of its own above the bar.
    class BarMouse : public Window::WindowMouse {
    public:
        explicit BarMouse(TrackBarControl& bar);
        void onLButtonDown(std::int32_t x, std::int32_t y) override;
        // dx: the pointer's distance from the press.
        void onMouseDrag(std::int32_t dx, std::int32_t dy) override;

        TrackBarControl& bar;
        Window::WindowRect area;
    };

    TrackBarControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);
    TrackBarControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);

    // The range [min(0, n), max(0, n)]; the value and both ranges are clamped into it.
    void setRange(std::int32_t n);
    void setMarkedRange(std::int32_t start, std::int32_t end);
    void setSelectRange(std::int32_t start, std::int32_t end);
    // Clamped into the range; the owner repaints.
    void setValue(std::int32_t value);
    std::int32_t getValue() const { return value_; }
    std::int32_t getMinimum() const { return minimum_; }
    std::int32_t getMaximum() const { return maximum_; }
    std::int32_t getRangeStart() const { return rangeStart_; }
    std::int32_t getRangeEnd() const { return rangeEnd_; }
    std::int32_t getSelectStart() const { return selectStart_; }
    std::int32_t getSelectEnd() const { return selectEnd_; }

    void updateLayout();
    void procMove() override;
    void procPaint() override;
    // x in the bar's coordinates.
    void onLButtonDown(std::int32_t x, std::int32_t y) override;

    // Asks the owner for the value; nothing when it is the current one.
    void pick(std::int32_t value);

    std::wstring label;
    // The pixel length the values are spread over.
    std::int32_t span = 0;
    float thumbHalf = 0.0f;
    // Height of the end markers' triangles.
    float margin = 0.0f;
    float valueFraction = 0.0f;
    float cursorX = 0.0f;
    std::int32_t dragStartValue = 0;
    float rangeStartFraction = 0.0f;
    float rangeEndFraction = 0.0f;
    float rangeStartX = 0.0f;
    float rangeEndX = 0.0f;
    float selectStartFraction = 0.0f;
    float selectEndFraction = 0.0f;
    float selectStartX = 0.0f;
    float selectEndX = 0.0f;
    std::function<void(TrackBarControl&, std::int32_t)> onChange;
    BarMouse thumb;

private:
    float fraction(std::int32_t v) const;
    void clampRange(std::int32_t start, std::int32_t end, std::int32_t& outStart, std::int32_t& outEnd) const;
    void updateFractions();

    std::int32_t minimum_ = 0;
    std::int32_t maximum_ = 0;
    std::int32_t value_ = 0;
    std::int32_t rangeStart_ = 0;
    std::int32_t rangeEnd_ = 0;
    std::int32_t selectStart_ = 0;
    std::int32_t selectEnd_ = 0;
};

}  // namespace Control
