/*
 * Paints a line of text and, while the pointer is inside, a clear square at the right end. Two
 * flags carry the state between events: entering decides whether the square shows, moving tracks
 * whether the pointer is over it, and leaving or pressing it resets both. The paint only reads the
 * flags, so a handler that changes them repaints afterwards.
 */
#include "window/widget/TextClearButtonControl.h"

#include <cmath>

#include "media/RenderTargetWindow.h"
#include "media/resource/TextLayout.h"
#include "window/MouseCursor.h"
#include "window/widget/WidgetIcon.h"

namespace Control {

TextClearButtonControl::TextClearButtonControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                                               std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height)
{
}

TextClearButtonControl::TextClearButtonControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y,
                                               std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height)
{
}

void TextClearButtonControl::onMouseEnter()
{
    if (!clearAction) {
        return;
    }
    // Entering brings no position, so the cursor's last one is made relative to the field: 250
    // with the field at 200 gives 50. Without a cursor, 0 is used.
    const std::int32_t x = mouseCursor != nullptr ? mouseCursor->getLastMoveX() - rect->x : 0;
    const std::int32_t y = mouseCursor != nullptr ? mouseCursor->getLastMoveY() - rect->y : 0;
    // The predicate is asked on entering only; its answer holds until the pointer leaves or the
    // square is pressed.
    clearShown = !showClear || showClear(x, y);
    procPaint();
}

void TextClearButtonControl::onMouseLeave()
{
    if (!clearAction) {
        return;
    }
    clearShown = false;
    overClear = false;
    procPaint();
}

void TextClearButtonControl::onMouseMove(std::int32_t x, std::int32_t)
{
    if (!clearShown) {
        return;
    }
    // Only x counts. For a field 200 by 24 the sensitive strip starts at 178, two pixels before
    // the drawn square at 180.
    const bool over = x >= fullRect.width - fullRect.height + 2;
    // Repaints only when the pointer crosses the strip's edge, not on every move.
    if (over != overClear) {
        overClear = over;
        procPaint();
    }
}

void TextClearButtonControl::onLButtonDown(std::int32_t, std::int32_t)
{
    if (!overClear) {
        return;
    }
    // The square is hidden and repainted before the action runs, because the field may not exist
    // afterwards. It stays hidden until the pointer enters again.
    clearShown = false;
    overClear = false;
    procPaint();
    // The action may change or replace this field: nothing of it is used after, the action
    // itself included (a copy runs).
    if (clearAction) {
        const auto action = clearAction;
        action();
    }
}

void TextClearButtonControl::onMouseHover()
{
    if (hoverAction) {
        hoverAction(*this);
    }
}

void TextClearButtonControl::procPaint()
{
    if (!preparePaint() || Font == nullptr) {
        return;
    }
    const PaintScope paint(*this);
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    if (backgroundBrush != nullptr) {
        fillRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), backgroundBrush->createResource());
    }
    Resource::TextFormat& format = (*Font)[0];
    Resource::TextLayout layout([&format, this](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
        *made = Resource::TextLayout::create(format, text.c_str(), 0);
    });
    const auto th = static_cast<std::int32_t>(std::ceil(layout.getSize().height));
    drawTextLayout(*layout.createResource(), 0.0f, static_cast<float>((h - th) / 2), brushes->text.createResource());
    if (clearShown) {
        // For 200 by 24 the square spans 180 to 200 across and 2 to 22 down, so its side is h - 4,
        // the icon's size.
        const std::int32_t left = w - h + 4;
        Brush& body = overClear ? brushes->buttonBodyHover : brushes->buttonBody;
        fillRectangle(static_cast<float>(left), 2.0f, static_cast<float>(w), static_cast<float>(h - 2),
                      body.createResource());
        const auto size = static_cast<float>(h - 4);
        drawIcon(&getCloseIcon(), static_cast<float>(left), 2.0f, size, size, brushes->text.createResource());
        drawRectangle(left, 2, w, h - 2, brushes->border.createResource(), 1, nullptr);
    }
}

}  // namespace Control
