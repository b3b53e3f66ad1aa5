/*
 * Turns a vertical drag into changes of a value kept by the derived class, counting each move from
 * the value at the press.
 */
#include "window/widget/SliderButtonControl.h"

#include "window/MouseCursor.h"

namespace Component {

void SliderButtonControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::SplitNS);
    }
    procPaint();
    showToolTip(getDragText());
    dragStartValue = getDragValue();
}

void SliderButtonControl::onMouseDrag(std::int32_t, std::int32_t dy)
{
    // Up is a negative dy, and halving truncates: -5 raises the value by 2.
    setDragValue(dragStartValue, -(dy / 2));
    showToolTip(getDragText());
}

}  // namespace Component
