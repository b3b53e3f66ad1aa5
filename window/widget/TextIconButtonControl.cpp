/*
 * Draws a button with a text and, when a picture is set, a square picture at the right end that is
 * a mouse target of its own. procMove places that target and shows or hides it, so a change of
 * iconBitmap reaches the mouse only with the next procMove. The target draws nothing itself: its
 * press, enter, leave and capture events repaint the whole button, and procPaint reads the
 * target's hovered flag to choose the highlight. Clicks and hovers on the picture go to the
 * target's own callbacks.
 */
#include "window/widget/TextIconButtonControl.h"

#include <cmath>

#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "window/MouseCursor.h"
#include "window/widget/TextButtonControl.h"

namespace Control {

// The base gets the address of area before that member is constructed, so only the address may be
// used there.
TextIconButtonControl::IconControl::IconControl(TextIconButtonControl& owner)
    : WindowMouse(owner.window, &area, owner.depth + 1), button(owner)
{
    visible = 0;
}

void TextIconButtonControl::IconControl::onLButtonDown(std::int32_t, std::int32_t)
{
    if (mouseCursor != nullptr) {
        mouseCursor->holdPressed();
    }
    // Painted before the callback runs, because afterwards this button may be gone.
    button.procPaint();
    if (clickCallback) {
        // A copy: the callback may destroy the button that holds this icon.
        const auto callback = clickCallback;
        callback(*this);
    }
}

void TextIconButtonControl::IconControl::onMouseEnter()
{
    button.procPaint();
}

void TextIconButtonControl::IconControl::onMouseLeave()
{
    button.procPaint();
}

void TextIconButtonControl::IconControl::onCaptureEnd()
{
    button.procPaint();
}

void TextIconButtonControl::IconControl::onMouseHover()
{
    if (hoverCallback) {
        hoverCallback(*this);
    }
}

TextIconButtonControl::TextIconButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                             std::int32_t width, std::int32_t height)
    : ButtonControl(list, x, y, width, height), iconControl(*this)
{
    // iconBitmap is still null here, so the picture's target starts hidden.
    procMove();
}

TextIconButtonControl::TextIconButtonControl(Window::WindowControlRenderTarget* parent, std::int32_t x,
                                             std::int32_t y, std::int32_t width, std::int32_t height)
    : ButtonControl(parent, x, y, width, height), iconControl(*this)
{
    procMove();
}

TextIconButtonControl::TextIconButtonControl(Window::WindowControl* parent, std::int32_t x,
                                             std::int32_t y, std::int32_t width, std::int32_t height)
    : ButtonControl(parent, x, y, width, height), iconControl(*this)
{
    procMove();
}

void TextIconButtonControl::procMove()
{
    const Window::WindowRect& c = clippedRect;
    iconControl.visible = iconBitmap != nullptr ? 1 : 0;
    // A square as high as the button, at its right end: a clipped rectangle at x 10, 100 wide and
    // 20 high gives a target at x 90, 20 by 20.
    iconControl.placeRect(iconControl.area, {c.x + c.width - c.height, c.y, c.height, c.height});
}

void TextIconButtonControl::procPaint()
{
    if (!preparePaint() || Font == nullptr) {
        return;
    }
    const PaintScope scope(*this);
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    // The selected body shows only at rest; a disabled, pressed or hovered button takes its usual
    // state brush even while active.
    const bool plain = enabled && !dragging && !hovered;
    fillBody(active && plain ? brushes->buttonBodySelect : getBodyBrush());
    Resource::TextFormat& format = (*Font)[0];
    // The lambda refers to format and this button, so the layout must stay local to this call.
    Resource::TextLayout layout([&format, this](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
    const Resource::TextLayout::Size size = layout.getSize();
    std::int32_t x = 0;
    std::int32_t y = 0;
    TextButtonControl::textOffset(0, w, h, static_cast<std::int32_t>(std::ceil(size.width)),
                                  static_cast<std::int32_t>(std::ceil(size.height)), x, y);
    Brush& textBrush = enabled ? brushes->text : brushes->textDisable;
    drawTextLayout(*layout.createResource(), static_cast<float>(x), static_cast<float>(y),
                   textBrush.createResource());
    if (iconBitmap != nullptr) {
        const std::int32_t left = w - h;
        float opacity = 0.7f;
        // dragging is the button's own flag, so a press on the text part lights the picture's
        // square too.
        if (iconControl.hovered || dragging) {
            Brush& square = dragging ? brushes->buttonBodyPress : brushes->buttonBodyHover;
            fillRectangle(static_cast<float>(left), 0.0f, static_cast<float>(w), static_cast<float>(h),
                          square.createResource());
            opacity = 1.0f;
        }
        // The picture keeps 3 pixels free on each side: with w 100 and h 20 it covers x 83 to 97
        // and y 3 to 17.
        drawBitmap(iconBitmap, left + 3, 3, w - 3, h - 3, opacity, Platform::Draw::Interpolation::Linear);
    }
    // The frame comes last, or the highlighted square would cover its right end.
    drawFrame();
}

}  // namespace Control
