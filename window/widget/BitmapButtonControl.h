#pragma once

#include "platform/draw/Bitmap.h"
#include "window/widget/ButtonControl.h"

namespace Control {

// A button whose face is a picture of the host window's image set, stretched over the button.
class BitmapButtonControl : public ButtonControl {
public:
    BitmapButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height);
    BitmapButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height);
    BitmapButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height);

    void procPaint() override;

    // The brush the body is filled with, or null for none.
    Brush* getBackground();

    // Not owned; null draws no picture.
    const Platform::Draw::Bitmap* bitmap = nullptr;
    bool framed = false;
    // Null: no body at all, whatever the state.
    Brush* backgroundBrush;
};

}  // namespace Control
