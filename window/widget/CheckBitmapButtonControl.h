#pragma once

#include "platform/draw/Bitmap.h"
#include "window/widget/CheckButtonControl.h"

namespace Control {

// A two-state button showing one of two pictures by its state.
class CheckBitmapButtonControl : public CheckButtonControl {
public:
    CheckBitmapButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, bool framed);
    CheckBitmapButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height, bool framed);
    CheckBitmapButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height, bool framed);

    // The picture of the state, stretched over the button; a picture not set is skipped.
    void drawContent() override;

    // Not owned.
    const Platform::Draw::Bitmap* onBitmap = nullptr;
    const Platform::Draw::Bitmap* offBitmap = nullptr;
};

}  // namespace Control
