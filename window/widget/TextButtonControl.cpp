/*
 * Paints a push button as body, text, optional arrow and frame, in that order, so that each later
 * part lies over the earlier ones. The paint lays the text out and measures it first, then passes
 * the rounded-up size to a static placement function that uses nothing of the button itself.
 * Without a font nothing is drawn. Mouse handling stays with the base class.
 */
#include "window/widget/TextButtonControl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"

namespace Control {

TextButtonControl::TextButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height, std::int32_t alignment)
    : ButtonControl(list, x, y, width, height), alignment(alignment)
{
}

TextButtonControl::TextButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height, std::int32_t alignment)
    : ButtonControl(parent, x, y, width, height), alignment(alignment)
{
}

TextButtonControl::TextButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height, std::int32_t alignment)
    : ButtonControl(parent, x, y, width, height), alignment(alignment)
{
}

TextButtonControl::~TextButtonControl()
{
    text.clear();
    toolTipText.clear();
    clickCallback = nullptr;
}

void TextButtonControl::textOffset(std::int32_t alignment, std::int32_t width, std::int32_t height,
                                   std::int32_t textWidth, std::int32_t textHeight, std::int32_t& x, std::int32_t& y)
{
    switch (alignment) {
    case 0:
    case 2:
        // Text 40 wide in a button of 100 starts at 30; text 120 wide gives -10, which the floor
        // below lifts to 3, so long text keeps its beginning visible.
        x = (width - textWidth) / 2;
        y = (height - textHeight) / 2;
        break;
    case 1:
        // The left margin grows with the text: a height of 30 gives 5, while 17 gives 2 and ends
        // up at the floor of 3.
        x = textHeight / 6;
        y = (height - textHeight) / 2;
        break;
    default:
        x = 0;
        y = 0;
        break;
    }
    x = std::max(x, 3);
    y = std::max(y, 3);
}

void TextButtonControl::procPaint()
{
    if (!preparePaint() || Font == nullptr) {
        return;
    }
    const PaintScope scope(*this);
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    fillBody(getBodyBrush());
    Resource::TextFormat& format = (*Font)[0];
    Resource::TextLayout layout([&format, this](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
    // Trimming is set before the size is read, so the measured layout is the same one that is
    // drawn.
    if (alignment == 2) {
        layout.setTrimming(w - 4, format.getTrimmingSign());
    }
    const Resource::TextLayout::Size size = layout.getSize();
    const auto tw = static_cast<std::int32_t>(std::ceil(size.width));
    const auto th = static_cast<std::int32_t>(std::ceil(size.height));
    std::int32_t x = 0;
    std::int32_t y = 0;
    textOffset(alignment, w, h, tw, th, x, y);
    Brush& textBrush = enabled ? brushes->text : brushes->textDisable;
    drawTextLayout(*layout.createResource(), static_cast<float>(x), static_cast<float>(y),
                   textBrush.createResource());
    if (alignment == 1) {
        // The arrow scales with the text height, not the button's. For th 20, w 100 and h 30, c is
        // 4 and the corners are (95, 11), (83, 11) and (89, 19): a triangle pointing down, 5 from
        // the right edge.
        const float c = static_cast<float>(th) / 5.0f;
        const float right = static_cast<float>(w) - static_cast<float>(th) / 4.0f;
        const float middle = static_cast<float>(h) / 2.0f;
        const std::array<Platform::Draw::PointF, 3> arrow = {
            {{right, middle - c}, {right - 3.0f * c, middle - c}, {right - 1.5f * c, middle + c}}};
        fillPath(arrow.data(), brushes->text.createResource());
    }
    drawFrame();
}

}  // namespace Control
