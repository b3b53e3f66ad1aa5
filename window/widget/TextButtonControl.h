#pragma once

#include <cstdint>
#include <string>

#include "media/resource/ResourceService.h"
#include "window/widget/ButtonControl.h"

namespace Control {

// A push button whose face is a line of text.
class TextButtonControl : public ButtonControl, public Resource::FontResource {
public:
    // Alignment: 0 centred, 1 left with a drop-down arrow, 2 centred with an ellipsis where the
    // text is cut, any other value top-left.
    TextButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::int32_t alignment);
    TextButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, std::int32_t alignment);
    // Inside a layout box.
    TextButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height, std::int32_t alignment);
    ~TextButtonControl() override;

    void procPaint() override;

    // Where the text of that size starts; never nearer than 3 to the left or top edge.
    static void textOffset(std::int32_t alignment, std::int32_t width, std::int32_t height, std::int32_t textWidth,
                           std::int32_t textHeight, std::int32_t& x, std::int32_t& y);

    std::wstring text;
    std::int32_t alignment;
};

}  // namespace Control
