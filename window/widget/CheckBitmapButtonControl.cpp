/*
 * Supplies the face of a two-state button as a picture chosen by checkState. CheckButtonControl
 * does the rest: its procPaint fills the body, calls drawContent here and draws the frame on top.
 */
#include "window/widget/CheckBitmapButtonControl.h"

namespace Control {

CheckBitmapButtonControl::CheckBitmapButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                                   std::int32_t width, std::int32_t height, bool framed)
    : CheckButtonControl(list, x, y, width, height)
{
    // Set in the body because framed is a member of the base class, which starts it as true, and
    // an initializer list cannot name it.
    this->framed = framed;
}

CheckBitmapButtonControl::CheckBitmapButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x,
                                                   std::int32_t y, std::int32_t width, std::int32_t height,
                                                   bool framed)
    : CheckButtonControl(parent, x, y, width, height)
{
    this->framed = framed;
}

CheckBitmapButtonControl::CheckBitmapButtonControl(Window::WindowControl* parent, std::int32_t x,
                                                   std::int32_t y, std::int32_t width, std::int32_t height,
                                                   bool framed)
    : CheckButtonControl(parent, x, y, width, height)
{
    this->framed = framed;
}

void CheckBitmapButtonControl::drawContent()
{
    // There is no fallback between the two: with onBitmap set and offBitmap null, the off state
    // shows just the body and frame.
    const Platform::Draw::Bitmap* bitmap = checkState ? onBitmap : offBitmap;
    if (bitmap != nullptr) {
        drawBitmap(bitmap, 0, 0, fullRect.width, fullRect.height, 1.0f, Platform::Draw::Interpolation::Linear);
    }
}

}  // namespace Control
