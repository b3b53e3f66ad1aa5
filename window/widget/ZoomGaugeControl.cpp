/*
 * Draws a row of bars for the zoom table and turns clicks, drags and wheel turns into zoom values.
 * The mouse handlers compute a candidate and pass it to applyZoom, which reports it through onZoom
 * but stores nothing. The owner therefore has to write zoom and litCount, which later input and
 * painting read. procMove derives the bar layout that zoomAt and procPaint share, so it must run
 * whenever the width changes.
 */
#include "window/widget/ZoomGaugeControl.h"

#include <algorithm>
#include <cmath>

#include "media/RenderTargetWindow.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"

namespace Control {

namespace {

// One bar spans two neighbouring levels, so there is one bar fewer than levels and barCount is
// also the last valid index.
constexpr std::int32_t kLevelCount = static_cast<std::int32_t>(Edit::FrameZoom::Steps.size());

std::int32_t level(std::int32_t index)
{
    return Edit::FrameZoom::Steps[static_cast<std::size_t>(index)];
}

}  // namespace

ZoomGaugeControl::ZoomGaugeControl(Window::WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height)
{
    acceptWheel = 1;
    procMove();
}

ZoomGaugeControl::ZoomGaugeControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height)
{
    acceptWheel = 1;
    procMove();
}

void ZoomGaugeControl::procMove()
{
    barCount = kLevelCount - 1;
    barWidth = fullRect.width / barCount;
    // The floor of 1 also catches a width of 0, which zoomAt would otherwise divide by.
    if (barWidth < 2) {
        barWidth = 1;
    }
    barOffset = (fullRect.width - barCount * barWidth) / 2;
}

void ZoomGaugeControl::applyZoom(const Edit::FrameZoom& record)
{
    // An unchanged value is dropped, so a drag that stays on one value does not call the owner
    // repeatedly.
    if (record.getValue() != zoom && onZoom) {
        onZoom(*this, record);
    }
}

void ZoomGaugeControl::zoomAt(std::int32_t x)
{
    // With barOffset 3 and barWidth 4, x = 13 gives t = 3.5, hence a value halfway between
    // level(3) and level(4).
    const double t = static_cast<double>(x - barOffset) / static_cast<double>(barWidth) + 1.0;
    const double whole = std::trunc(t);
    const double f = t - whole;
    const auto k = static_cast<std::int32_t>(whole);
    std::int32_t value = 0;
    // Interpolation reads level(k + 1), so k must stay below barCount; from there on the last
    // level is used.
    if (k >= 0 && k < barCount) {
        value = static_cast<std::int32_t>(std::lround((1.0 - f) * level(k) + f * level(k + 1)));
    } else {
        value = k >= 0 ? level(std::min(k, barCount)) : level(0);
    }
    applyZoom(Edit::FrameZoom(value));
}

void ZoomGaugeControl::onLButtonDown(std::int32_t x, std::int32_t)
{
    if (mouseCursor != nullptr) {
        mouseCursor->holdPressed();
    }
    zoomAt(x);
}

void ZoomGaugeControl::onMouseMove(std::int32_t x, std::int32_t)
{
    if (dragging) {
        zoomAt(x);
    }
}

void ZoomGaugeControl::onMouseWheel(std::int32_t, std::int32_t, std::int32_t delta)
{
    applyZoom(Edit::FrameZoom(zoom).getStepZoom(delta > 0 ? 1 : -1));
}

void ZoomGaugeControl::onMouseHover()
{
    Window::ToolTips::showAtCursor(L"レイヤー表示の拡大率を変更", -1);
}

void ZoomGaugeControl::procPaint()
{
    const Window::WindowRect& c = clippedRect;
    if (!visible || c.width <= 0 || c.height <= 0 || list->host == nullptr) {
        return;
    }
    placeOn(*list->host);
    if (target == nullptr) {
        return;
    }
    const ClipScope clip(*this, c.x, c.y, c.x + c.width, c.y + c.height, true);
    originX = fullRect.x;
    originY = fullRect.y;
    fillArea(brushes->background.createResource());
    const auto bottom = static_cast<float>(fullRect.height - 2);
    for (std::int32_t i = 0; i < barCount; ++i) {
        const bool lit = i < litCount;
        Resource::StyleBrushSet::Solid& brush = hovered ? (lit ? brushes->zoomGaugeHover : brushes->zoomGaugeOffHover)
                                                        : (lit ? brushes->zoomGauge : brushes->zoomGaugeOff);
        // Stopping one unit short of the bar's width leaves a gap before the next bar.
        const std::int32_t x = barOffset + i * barWidth;
        fillRectangle(static_cast<float>(x), 2.0f, static_cast<float>(x + barWidth - 1), bottom,
                      brush.createResource());
    }
}

}  // namespace Control
