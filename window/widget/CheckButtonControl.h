#pragma once

#include <functional>

#include "window/widget/ButtonControl.h"

namespace Control {

// A two-state button. Framed, its body keeps the button colour while on; unframed, only
// its face tells the state.
class CheckButtonControl : public ButtonControl {
public:
    // Framed, with a drawn tick as face.
    CheckButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height);
    CheckButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                       std::int32_t width, std::int32_t height);
    CheckButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                       std::int32_t width, std::int32_t height);

    // A click then flips the state and calls the callback, which reads the new state from the
    // button. Setting checkState directly calls nothing.
    void setCheckCallback(std::function<void(CheckButtonControl&)> callback);

    void procPaint() override;
    // The face inside the frame, origin at the full rectangle's corner.
    virtual void drawContent();

    // The brush the body is filled with, or null for none.
    Brush* getBackground();

    bool checkState = false;
    bool framed = true;
    Brush* backgroundBrush;
    std::function<void(CheckButtonControl&)> checkCallback;
    // When set, asked for the brush used in place of the background brush.
    std::function<Brush*()> backgroundBrushFunction;
};

}  // namespace Control
