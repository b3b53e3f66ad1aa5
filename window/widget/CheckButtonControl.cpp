/*
 * Adds an on and off state to a button and paints body, face and frame. The flip is done by a
 * clickCallback that setCheckCallback installs, so a button without that call does not change on a
 * click. Subclasses replace drawContent for another face and keep the rest of procPaint.
 */
#include "window/widget/CheckButtonControl.h"

#include <algorithm>

#include "platform/draw/Surface.h"

namespace Control {

CheckButtonControl::CheckButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height)
    : ButtonControl(list, x, y, width, height), backgroundBrush(&brushes->grouping)
{
}

CheckButtonControl::CheckButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height)
    : ButtonControl(parent, x, y, width, height), backgroundBrush(&brushes->grouping)
{
}

CheckButtonControl::CheckButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height)
    : ButtonControl(parent, x, y, width, height), backgroundBrush(&brushes->grouping)
{
}

void CheckButtonControl::setCheckCallback(std::function<void(CheckButtonControl&)> callback)
{
    checkCallback = std::move(callback);
    // Takes the place of an earlier clickCallback. The cast relies on the function staying with a
    // CheckButtonControl. The click was painted before this runs, so the flipped face appears at
    // the next paint, for example the one in onCaptureEnd.
    clickCallback = [](ButtonControl& button) {
        auto& check = static_cast<CheckButtonControl&>(button);
        check.checkState = !check.checkState;
        if (check.checkCallback) {
            // Copied so that the function stays alive while it runs, even if it sets a new
            // checkCallback.
            const auto callback = check.checkCallback;
            callback(check);
        }
    };
}

ButtonControl::Brush* CheckButtonControl::getBackground()
{
    if (hovered || dragging || (framed && checkState)) {
        return &getBodyBrush();
    }
    if (backgroundBrushFunction) {
        // A null result is passed on and means no body; backgroundBrush is not tried after it.
        return backgroundBrushFunction();
    }
    return backgroundBrush;
}

void CheckButtonControl::procPaint()
{
    if (!canPaint()) {
        return;
    }
    const PaintScope paint(*this);
    if (Brush* background = getBackground()) {
        fillBody(*background);
    }
    drawContent();
    if (framed) {
        drawFrame();
    }
}

void CheckButtonControl::drawContent()
{
    if (!checkState) {
        return;
    }
    // The tick scales with the shorter side and starts from the left top corner. With m 20 it runs
    // from (4, 10) to (8, 15) to (16, 5), in a stroke 2.2 wide.
    const float m = static_cast<float>(std::min(fullRect.width, fullRect.height));
    const float ox = static_cast<float>(originX);
    const float oy = static_cast<float>(originY);
    const Platform::Draw::PointF left{0.2f * m + ox, 0.5f * m + oy};
    const Platform::Draw::PointF bottom{0.4f * m + ox, 0.75f * m + oy};
    const Platform::Draw::PointF right{0.8f * m + ox, 0.25f * m + oy};
    const Platform::Draw::Brush& brush = *brushes->text.createResource();
    // Drawn on the target directly, which is why originX and originY were added to the points by
    // hand.
    target->drawLine(left, bottom, brush, 0.11f * m, nullptr);
    target->drawLine(bottom, right, brush, 0.11f * m, nullptr);
}

}  // namespace Control
