#pragma once

#include <cstdint>
#include <string>

#include "window/widget/BitmapButtonControl.h"

namespace Component {

// A picture button whose value follows a vertical drag: up by 2 pixels raises it by one. The
// value shows beside the button while it is dragged. The derived button keeps the value.
class SliderButtonControl : public Control::BitmapButtonControl {
public:
    using BitmapButtonControl::BitmapButtonControl;

    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;

    virtual std::int32_t getDragValue() = 0;
    virtual std::wstring getDragText() = 0;
    // Stores start + delta within the button's own range.
    virtual void setDragValue(std::int32_t start, std::int32_t delta) = 0;

    std::int32_t dragStartValue = 0;
};

}  // namespace Component
