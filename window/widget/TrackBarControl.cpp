/*
 * Turns clicks and drags into requests for a value and draws the bar from the values its owner
 * sets. Each setter clamps its input, then updates the fractions, then the pixel positions, and
 * that order matters because updateLayout reads the fractions. Mouse input runs the other way: a
 * pixel offset is scaled by the value range over span and handed to pick, which calls onChange
 * without touching the value. A press on the bar passes the capture to the thumb, so both kinds of
 * press end in the same drag code.
 */
#include "window/widget/TrackBarControl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TextLayout.h"
#include "platform/draw/Surface.h"
#include "window/MouseCursor.h"
#include "window/widget/ButtonControl.h"

namespace Control {

namespace {

std::int32_t nearest(float value)
{
    return static_cast<std::int32_t>(std::lround(value));
}

}  // namespace

TrackBarControl::BarMouse::BarMouse(TrackBarControl& owner)
    : WindowMouse(owner.window, &area, owner.depth + 1), bar(owner)
{
}

void TrackBarControl::BarMouse::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, mouseCursor->getCursor());
    }
    // Drag distances are counted from the press, so the value at the press is kept as their base.
    bar.dragStartValue = bar.value_;
    bar.procPaint();
}

void TrackBarControl::BarMouse::onMouseDrag(std::int32_t dx, std::int32_t)
{
    // A bar no wider than its thumb has no length to drag over, and the division below needs a
    // positive span.
    if (bar.span <= 0) {
        return;
    }
    const float range = static_cast<float>(bar.maximum_ - bar.minimum_);
    // With a range of 0 to 1000, a span of 200 and a start value of 400, a drag of 30 pixels asks
    // for 150 + 400 = 550. The cast cuts towards zero, and pick clamps what lies beyond the ends.
    bar.pick(static_cast<std::int32_t>(range * static_cast<float>(dx) / static_cast<float>(bar.span)) +
             bar.dragStartValue);
}

TrackBarControl::TrackBarControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height), thumb(*this)
{
    updateLayout();
}

TrackBarControl::TrackBarControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height), thumb(*this)
{
    updateLayout();
}

// For a value in the range the result is at least 0 and below 1: with 0 to 99 the value 99 gives
// 0.99.
float TrackBarControl::fraction(std::int32_t v) const
{
    // The range always holds 0, so the divisor is at least 1.
    return static_cast<float>(v - minimum_) / static_cast<float>(maximum_ - minimum_ + 1);
}

// Start wins over end: in a range of 0 to 100, 80 and 50 become 80 and 80, an empty range. The
// inputs are copies, so setRange can pass the same members as input and output.
void TrackBarControl::clampRange(std::int32_t start, std::int32_t end, std::int32_t& outStart,
                                 std::int32_t& outEnd) const
{
    outStart = start > maximum_ ? maximum_ : std::max(start, minimum_);
    outEnd = std::clamp(end, outStart, maximum_);
}

void TrackBarControl::updateFractions()
{
    valueFraction = fraction(value_);
    rangeStartFraction = fraction(rangeStart_);
    rangeEndFraction = fraction(rangeEnd_);
    selectStartFraction = fraction(selectStart_);
    selectEndFraction = fraction(selectEnd_);
}

void TrackBarControl::setRange(std::int32_t n)
{
    // The limits must be set before the clamps below, which read them. A negative n puts the range
    // below zero: -5 gives -5 to 0.
    minimum_ = std::min(0, n);
    maximum_ = std::max(0, n);
    value_ = std::clamp(value_, minimum_, maximum_);
    clampRange(rangeStart_, rangeEnd_, rangeStart_, rangeEnd_);
    clampRange(selectStart_, selectEnd_, selectStart_, selectEnd_);
    updateFractions();
    updateLayout();
}

void TrackBarControl::setMarkedRange(std::int32_t start, std::int32_t end)
{
    clampRange(start, end, rangeStart_, rangeEnd_);
    updateFractions();
    updateLayout();
}

void TrackBarControl::setSelectRange(std::int32_t start, std::int32_t end)
{
    clampRange(start, end, selectStart_, selectEnd_);
    updateFractions();
    updateLayout();
}

void TrackBarControl::setValue(std::int32_t value)
{
    // onChange is not called here, so the owner can set the value from inside that callback
    // without a loop.
    value_ = std::clamp(value, minimum_, maximum_);
    updateFractions();
    updateLayout();
}

// Works out pixel positions from the clipped rectangle and the fractions. A bar 212 wide and 40
// high has a margin of 5, a thumbHalf of 6 and a span of 200; a value fraction of 0.5 then puts
// the thumb's left edge at 100.
void TrackBarControl::updateLayout()
{
    const Window::WindowRect& c = clippedRect;
    const auto h = static_cast<float>(c.height);
    margin = h * 0.125f;
    // The lower limit keeps the thumb 6 pixels wide on bars less than 20 high.
    thumbHalf = std::max(0.15f * h, 3.0f);
    const std::int32_t thumbWidth = nearest(2.0f * thumbHalf);
    span = c.width - thumbWidth;
    const auto length = static_cast<float>(span);
    cursorX = length * valueFraction;
    // cursorX is the thumb's left edge, while the range ends are moved by thumbHalf to line up
    // with the thumb's middle.
    rangeStartX = length * rangeStartFraction + thumbHalf;
    rangeEndX = length * rangeEndFraction + thumbHalf;
    selectStartX = length * selectStartFraction + thumbHalf;
    selectEndX = length * selectEndFraction + thumbHalf;
    // The target lies in window coordinates, hence c.x, and moves with the value, so the thumb can
    // be grabbed where it is drawn.
    thumb.placeRect(thumb.area, {c.x + nearest(cursorX), c.y, thumbWidth, c.height});
}

void TrackBarControl::procMove()
{
    updateLayout();
}

void TrackBarControl::pick(std::int32_t value)
{
    value = std::clamp(value, minimum_, maximum_);
    // The owner must set a callback; without one a click does nothing rather than fail.
    if (value != value_ && onChange) {
        onChange(*this, value);
    }
}

void TrackBarControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (span > 0) {
        const float range = static_cast<float>(maximum_ - minimum_);
        // Taking off thumbHalf brings the thumb's middle to the pointer: with 0 to 1000, a span of
        // 200 and a thumbHalf of 6, a click at x 106 asks for 500.
        const float picked =
            static_cast<float>(minimum_) + range * (static_cast<float>(x) - thumbHalf) / static_cast<float>(span);
        pick(static_cast<std::int32_t>(picked));
    }
    // Checked after pick, because the owner's callback has run by then and the press may no longer
    // belong to the bar.
    if (mouseCursor != nullptr && mouseCursor->getPressed() == this) {
        // The drag goes on from the new value, on the thumb.
        const std::int32_t windowX = x + rect->x;
        const std::int32_t windowY = y + rect->y;
        mouseCursor->passCapture(&thumb);
        // The point goes from bar to window to thumb coordinates, using the thumb's area as the
        // callback left it. The thumb then takes the current value as the start of the drag.
        thumb.onLButtonDown(windowX - thumb.area.x, windowY - thumb.area.y);
    }
}

void TrackBarControl::procPaint()
{
    const Window::WindowRect& c = clippedRect;
    if (!preparePaint()) {
        return;
    }
    const ClipScope clip(*this, c.x, c.y, c.x + c.width, c.y + c.height, true);
    const auto w = static_cast<float>(c.width);
    const auto h = static_cast<float>(c.height);
    fillArea(brushes->background.createResource());
    // Equal ends mean there is no marked range, so neither band nor markers are drawn.
    if (rangeStart_ != rangeEnd_) {
        fillRectangle(rangeStartX, 1.0f, rangeEndX, h - 1.0f, brushes->trackBarRange.createResource());
        const Platform::Draw::Brush* marker = brushes->buttonBodyDisable.createResource();
        for (const float x : {rangeStartX, rangeEndX}) {
            // This call goes straight to the target, so the origin is added by hand; the fill
            // helpers here take positions relative to the control.
            target->drawLine(Platform::Draw::PointF{x + static_cast<float>(originX), static_cast<float>(originY)},
                             Platform::Draw::PointF{x + static_cast<float>(originX), h + static_cast<float>(originY)},
                             *marker, 1.0f, nullptr);
            // On bars up to 8 pixels high the triangles would be 1 pixel or less and are left out.
            if (margin > 1.0f) {
                const std::array<Platform::Draw::PointF, 3> top = {
                    {{x - margin, 0.0f}, {x + margin, 0.0f}, {x, margin}}};
                const std::array<Platform::Draw::PointF, 3> bottom = {
                    {{x - margin, h}, {x + margin, h}, {x, h - margin}}};
                fillPath(top.data(), marker);
                fillPath(bottom.data(), marker);
            }
        }
    }
    // The track is thumbHalf thick and centred: a height of 40 and a thumbHalf of 6 give y 17 to
    // 23.
    fillRectangle(thumbHalf, (h - thumbHalf) / 2.0f, w - thumbHalf, (h + thumbHalf) / 2.0f,
                  brushes->buttonBodyDisable.createResource());
    if (selectStart_ != selectEnd_) {
        fillRectangle(selectStartX, (h - thumbHalf) / 2.0f, selectEndX, (h + thumbHalf) / 2.0f,
                      brushes->frameRangeSelect.createResource());
    }
    // Drawn after the track and both bands so that it covers them; its colour follows the mouse
    // state of the thumb, not of the bar.
    fillRectangle(cursorX, margin - 1.0f, cursorX + 2.0f * thumbHalf, h - margin + 1.0f,
                  ButtonControl::getBodyBrush(thumb, *brushes).createResource());
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    if (!label.empty() && resources != nullptr) {
        Resource::TextFormat& small = resources->fonts[1];
        Resource::TextLayout layout([&small, this](std::shared_ptr<Platform::Text::QtTextLayout>* made) {
            *made = Resource::TextLayout::create(small, label.c_str(), 0);
        });
        const Resource::TextLayout::Size size = layout.getSize();
        // Its rounded-up size ends at the bottom-right corner of the full rectangle.
        originX = fullRect.x;
        originY = fullRect.y;
        const float x = static_cast<float>(fullRect.width) - std::ceil(size.width);
        const float y = static_cast<float>(fullRect.height) - std::ceil(size.height);
        drawTextLayout(*layout.createResource(), x, y, brushes->text.createResource());
    }
}

}  // namespace Control
