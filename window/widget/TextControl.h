#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/resource/ResourceService.h"
#include "media/resource/StyleBrushSet.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

// A line of static text in a panel, with an optional background and border. It takes no
// mouse input.
class TextControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    using Brush = Resource::StyleBrushSet::Solid;

    // Alignment: 0 left, 1 centred, 2 left with an ellipsis where the text is cut, 3 top-left.
    TextControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, std::wstring text, std::int32_t alignment);
    TextControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, std::wstring text, std::int32_t alignment);

    void procPaint() override;

    std::wstring text;
    std::int32_t alignment;
    // "Text" unless the owner picks another.
    Brush* textBrush = nullptr;
    // Null: no fill.
    Brush* backgroundBrush = nullptr;
    // Null: no border; a border moves the text in by 2.
    Brush* borderBrush = nullptr;
    // The text format of the style's font list (0 "Control", 2 "EditControl", ...).
    std::size_t fontIndex = 0;

private:
    void leaveDispatcher();
};

}  // namespace Control
