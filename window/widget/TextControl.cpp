/*
 * Paints a static label: an optional background, the text, then an optional border on top. Both
 * constructors finish by choosing the default text brush and taking the label off the mouse
 * cursor's list, as it handles no mouse input. Owners may later swap the brushes.
 */
#include "window/widget/TextControl.h"

#include <cmath>

#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "window/MouseCursor.h"

namespace Control {

TextControl::TextControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, std::wstring text, std::int32_t alignment)
    : WindowControlRenderTarget(list, x, y, width, height), text(std::move(text)), alignment(alignment)
{
    leaveDispatcher();
}

TextControl::TextControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, std::wstring text, std::int32_t alignment)
    : WindowControlRenderTarget(parent, x, y, width, height), text(std::move(text)), alignment(alignment)
{
    leaveDispatcher();
}

void TextControl::leaveDispatcher()
{
    // The paint uses this brush without a null check, unlike the background and border brushes, so
    // it must stay set.
    textBrush = &brushes->text;
    if (mouseCursor != nullptr) {
        mouseCursor->removeMouse(this);
    }
}

void TextControl::procPaint()
{
    if (!preparePaint() || Font == nullptr) {
        return;
    }
    const PaintScope paint(*this);
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    Resource::TextFormat& format = (*Font)[fontIndex];
    Resource::TextLayout layout([&format, this](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
    if (alignment == 2) {
        layout.setTrimming(w - 4, format.getTrimmingSign());
    }
    const Resource::TextLayout::Size size = layout.getSize();
    const auto tw = static_cast<std::int32_t>(std::ceil(size.width));
    const auto th = static_cast<std::int32_t>(std::ceil(size.height));
    // The inset equals the border's thickness, so text placed at the corner starts inside the
    // frame.
    const std::int32_t b = borderBrush != nullptr ? 2 : 0;
    std::int32_t x = b;
    std::int32_t y = b;
    // The numbers differ from the text button's: here 0 and 2 start at the left and 1 is centred.
    // With w 100, tw 40 and no border, case 1 gives x 30; text wider than the label gets a
    // negative x, as no floor applies.
    switch (alignment) {
    case 0:
    case 2:
        y = b + (h - th) / 2;
        break;
    case 1:
        x = b + (w - tw) / 2;
        y = b + (h - th) / 2;
        break;
    case 3:
        x = y = borderBrush != nullptr ? 4 : 2;
        break;
    default:
        break;
    }
    if (backgroundBrush != nullptr) {
        fillRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), backgroundBrush->createResource());
    }
    drawTextLayout(*layout.createResource(), static_cast<float>(x), static_cast<float>(y),
                   textBrush->createResource());
    // Drawn last, so the frame stays whole where text reaches the edge.
    if (borderBrush != nullptr) {
        drawRectangle(0, 0, w, h, borderBrush->createResource(), 2, nullptr);
    }
}

}  // namespace Control
