#pragma once

#include "media/RenderTarget.h"
#include "window/widget/ButtonControl.h"

namespace Control {

// A button whose face is a vector icon. Unframed and without an icon colour it has no body of
// its own: the icon itself takes the body colours, lighting up on hover and press.
class IconButtonControl : public ButtonControl {
public:
    using ButtonControl::ButtonControl;

    void procPaint() override;

    // The brush the body is filled with, or null for none.
    Brush* getBackground();
    // The brush the icon is drawn in.
    Brush& getIconColor();

    // Null: no icon drawn.
    const Media::Icon* icon = nullptr;
    bool framed = false;
    Brush* backgroundBrush = nullptr;
    // Null: chosen by the state.
    Brush* iconBrush = nullptr;
};

}  // namespace Control
