#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "media/resource/ResourceService.h"
#include "media/resource/StyleBrushSet.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

// A text field that shows a small clear square at its right end while the pointer is over it
// and its owner gives a clear action.
class TextClearButtonControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    using Brush = Resource::StyleBrushSet::Solid;

    TextClearButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height);
    TextClearButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height);

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onLButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onMouseHover() override;
    void procPaint() override;

    std::wstring text;
    bool clearShown = false;
    bool overClear = false;
    std::function<void()> clearAction;
    // Whether the square shows for a pointer position of the field; empty: always.
    std::function<bool(std::int32_t x, std::int32_t y)> showClear;
    // The owner's tooltip.
    std::function<void(TextClearButtonControl&)> hoverAction;
    // Null: no fill.
    Brush* backgroundBrush = nullptr;
};

}  // namespace Control
