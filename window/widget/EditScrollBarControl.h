#pragma once

#include <cstdint>

#include "window/widget/ScrollBarControl.h"

namespace Control {

class EditControl;

// A vertical scroll bar bound to one edit box: it follows the box's scrolling, and moving it
// scrolls the box.
class EditScrollBarControl : public ScrollBarControl {
public:
    EditScrollBarControl(Window::WindowControl* parent, EditControl* edit, std::int32_t x, std::int32_t width);
    ~EditScrollBarControl() override;

    // The range reaches the box's whole vertical margin past its text.
    void update();

    // Null once the box is gone.
    EditControl* edit;
};

}  // namespace Control
