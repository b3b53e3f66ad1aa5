#pragma once

#include <string>

#include "media/resource/ResourceService.h"
#include "window/widget/CheckButtonControl.h"

namespace Control {

// A framed two-state button with a text label, bright when on and greyed when off.
class CheckTextButtonControl : public CheckButtonControl, public Resource::FontResource {
public:
    using CheckButtonControl::CheckButtonControl;

    // The label centred, never nearer than 2 pixels to the top-left, cut at the edges.
    void drawContent() override;
    // Where the label starts inside the button.
    struct Offset {
        std::int32_t x;
        std::int32_t y;
    };
    Offset getTextOffset();

    std::wstring text;
};

}  // namespace Control
