/*
 * Paints a button in layers: the body brush, then a picture stretched over it, then an optional
 * outline. The mouse handlers inherited from ButtonControl call procPaint, so the override here
 * decides what a hover or a press looks like. The body starts as the host's background brush and
 * gives way to a state colour.
 */
#include "window/widget/BitmapButtonControl.h"

namespace Control {

BitmapButtonControl::BitmapButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                         std::int32_t width, std::int32_t height)
    : ButtonControl(list, x, y, width, height), backgroundBrush(&brushes->background)
{
}

BitmapButtonControl::BitmapButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                                         std::int32_t width, std::int32_t height)
    : ButtonControl(parent, x, y, width, height), backgroundBrush(&brushes->background)
{
}

BitmapButtonControl::BitmapButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                         std::int32_t width, std::int32_t height)
    : ButtonControl(parent, x, y, width, height), backgroundBrush(&brushes->background)
{
}

ButtonControl::Brush* BitmapButtonControl::getBackground()
{
    if (backgroundBrush == nullptr) {
        return nullptr;
    }
    // The disabled colour also comes from getBodyBrush, so an unframed, disabled button that is
    // neither hovered nor pressed keeps its plain background brush.
    return framed || hovered || dragging ? &getBodyBrush() : backgroundBrush;
}

void BitmapButtonControl::procPaint()
{
    if (!canPaint()) {
        return;
    }
    // Has to live until the last draw below, since it holds the clip and sets the origin that the
    // zero coordinates count from.
    const PaintScope paint(*this);
    if (Brush* background = getBackground()) {
        fillBody(*background);
    }
    if (bitmap != nullptr) {
        drawBitmap(bitmap, 0, 0, fullRect.width, fullRect.height, 1.0f, Platform::Draw::Interpolation::Linear);
    }
    if (framed) {
        drawFrame();
    }
}

}  // namespace Control
