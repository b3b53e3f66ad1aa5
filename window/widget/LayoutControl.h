#pragma once

#include <cstdint>

#include "window/WindowControl.h"

namespace Control {

// An invisible box of a panel's layout that other controls are made inside, so that they
// follow its rectangle. It takes no input and draws nothing.
class LayoutControl : public Window::WindowControl {
public:
    LayoutControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
    LayoutControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);

    void procPaint() override;
    // The layout box as for any control, then the part of it the fractions name.
    void updateRect() override;

    float leftFraction = 0.0f;
    float topFraction = 0.0f;
    float rightFraction = 1.0f;
    float bottomFraction = 1.0f;

private:
    void leaveDispatcher();
};

}  // namespace Control
