/*
 * Computes the rectangle of an invisible layout box in two stages: position and size are resolved
 * against the reference rectangle, then the four fractions cut out a part of the result. A changed
 * fraction takes effect at the next updateRect.
 */
#include "window/widget/LayoutControl.h"

#include <algorithm>

#include "window/MouseCursor.h"

namespace Control {

namespace {

// One axis of the layout box; a size below 1 reaches the far edge less its size.
void boxAxis(std::int32_t position, std::int32_t size, std::int32_t referenceStart, std::int32_t referenceSize,
             std::int32_t& start, std::int32_t& end)
{
    // A negative position counts back from the far edge. With a reference starting at 100 and 400
    // long, position -50 starts at 450; size 0 then ends at 500 and size -10 at 490.
    start = position + (position < 0 ? referenceStart + referenceSize : referenceStart);
    end = size >= 1 ? start + size : referenceStart + referenceSize + size;
}

std::int32_t part(std::int32_t length, float fraction)
{
    // Truncates, so boxes sharing a fraction meet exactly: half of 101 is 50 for both.
    return static_cast<std::int32_t>(static_cast<float>(length) * fraction);
}

}  // namespace

LayoutControl::LayoutControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height)
    : WindowControl(list, x, y, width, height)
{
    leaveDispatcher();
}

LayoutControl::LayoutControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height)
    : WindowControl(parent, x, y, width, height)
{
    leaveDispatcher();
}

void LayoutControl::leaveDispatcher()
{
    // Never a hit, hover, focus or wheel target: the pointer reaches what lies beneath it.
    if (mouseCursor != nullptr) {
        mouseCursor->removeMouse(this);
    }
    // A virtual call in the base constructor cannot reach this class's override, so it runs here,
    // once the fractions are set.
    updateRect();
}

void LayoutControl::procPaint() {}

void LayoutControl::updateRect()
{
    const Window::WindowRect& r = *referenceRect;
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    boxAxis(layoutX, layoutWidth, r.x, r.width, left, right);
    boxAxis(layoutY, layoutHeight, r.y, r.height, top, bottom);
    // An end before the start counts as length 0, not negative.
    const std::int32_t width = std::max(right, left) - left;
    const std::int32_t height = std::max(bottom, top) - top;
    setRect(left + part(width, leftFraction), top + part(height, topFraction), left + part(width, rightFraction),
            top + part(height, bottomFraction));
}

}  // namespace Control
