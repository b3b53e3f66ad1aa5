/*
 * Draws the time ruler and passes its mouse input on to the object strip. Painting reads the
 * scene's view afresh (first shown frame, zoom, selected range, cursor), asks computeTicks for the
 * visible ticks and places everything through frameToX, so ticks, range and cursor line up.
 * Presses and wheel turns are shifted by toStrip and handed to target, and are dropped while
 * target is null. The context menu leads to clearFrameRange, which changes the shared view,
 * repaints and then tells the range listeners.
 */
#include "panel/timeline/TimeGaugeControl.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/StyleBrushSet.h"
#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/TimelineGeometry.h"
#include "project/Scene.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"

namespace Component {

namespace {

constexpr std::size_t kRulerFont = 5;

float displayScale()
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    // Without a settings service the ticks are spaced for scale 1.
    return settings != nullptr ? settings->system.dpiScale : 1.0f;
}

}  // namespace

TimeGaugeControl::TimeGaugeControl(EditComponent& owner, Window::WindowControl* parent)
    : WindowControlRenderTarget(parent, owner.headerWidth, 0, 0, 0), owner(owner)
{
    acceptRightButton = 1;
    acceptWheel = 1;
    acceptContextMenu = 1;
}

// Fractions are cut, not rounded: frame 100 at rate 30 and scale 1 is 3.333 seconds and reads
// 00:00:03.33. A rate of zero or less gives time zero instead of a division by it. Hours do not
// wrap, so from 100 hours on that field grows past two digits.
std::wstring TimeGaugeControl::formatLabel(std::int64_t frame, std::int32_t rate, std::int32_t scale)
{
    const double t = rate > 0 ? double(frame) * double(scale) / double(rate) : 0.0;
    const auto whole = std::int64_t(std::trunc(t));
    const auto hours = whole / 3600;
    const auto minutes = (whole / 60) % 60;
    const auto seconds = whole % 60;
    const auto hundredths = std::int64_t(std::trunc(t * 100.0)) % 100;
    wchar_t text[64];
    std::swprintf(text, 64, L"%02d:%02d:%02d.%02d", int(hours), int(minutes), int(seconds), int(hundredths));
    return text;
}

std::vector<TimeGaugeControl::Tick> TimeGaugeControl::computeTicks(std::int32_t zoom, float scale,
                                                                   std::int32_t firstFrame, std::int32_t width,
                                                                   std::int32_t rate, std::int32_t rateScale)
{
    std::vector<Tick> ticks;
    if (zoom <= 0 || width <= 0) {
        return ticks;
    }
    // The minor step aims at ten pixels times the display scale, turned into whole frames: at
    // scale 1 and zoom 10000 (one pixel per frame) it is 10 * 10000 / 10000 = 10 frames, with a
    // major tick each 100.
    const std::int64_t pixels = std::lround(double(scale) * 10.0);
    std::int64_t minor = pixels * 10000 / zoom;
    // A high zoom divides down to 0 frames; a step of at least 1 keeps the loop advancing and the
    // modulo by major defined.
    if (minor <= 1) {
        minor = 1;
    }
    const std::int64_t major = minor * 10;
    // Starting on a multiple of major at or before the first shown frame keeps the label of a tick
    // that has just scrolled off to the left: with firstFrame 250 and major 100 the first tick is
    // frame 200, at a negative x.
    for (std::int64_t k = firstFrame - firstFrame % major;; k += minor) {
        const std::int32_t x = Timeline::frameToX(k, firstFrame, zoom);
        if (x >= width) {
            break;
        }
        const bool isMajor = k % major == 0;
        ticks.push_back({std::int32_t(k), x, isMajor, isMajor ? formatLabel(k, rate, rateScale) : std::wstring()});
    }
    return ticks;
}

void TimeGaugeControl::toStrip(std::int32_t& x, std::int32_t& y) const
{
    // With the ruler at y 20 and the strip at y 50, a press at y 5 becomes -25. target is
    // dereferenced here, so callers check it for null first.
    x += clippedRect.x - target->clippedRect.x;
    y += clippedRect.y - target->clippedRect.y;
}

void TimeGaugeControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (target == nullptr || mouseCursor == nullptr || mouseCursor->getPressed() != this) {
        return;
    }
    // The capture is handed over before the press, while this control is still the pressed one.
    mouseCursor->passCapture(target);
    toStrip(x, y);
    target->onLButtonDown(x, y);
}

void TimeGaugeControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    if (target == nullptr || mouseCursor == nullptr || mouseCursor->getPressed() != this) {
        return;
    }
    mouseCursor->passCapture(target);
    toStrip(x, y);
    target->onRButtonDown(x, y);
}

void TimeGaugeControl::onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta)
{
    if (target == nullptr) {
        return;
    }
    toStrip(x, y);
    target->onMouseWheel(x, y, delta);
}

void TimeGaugeControl::clearFrameRange()
{
    auto& view = owner.getScene().view;
    // A range counts as set only when both ends are zero or more; otherwise there is no repaint
    // and no call to the listeners.
    if (view.selectedFrameStart < 0 || view.selectedFrameEnd < 0) {
        return;
    }
    view.selectedFrameStart = -1;
    view.selectedFrameEnd = -1;
    if (preparePaint()) {
        procPaint();
    }
    if (auto* events = System::Singleton<Event::EventService>::getInstance()) {
        events->selectRangeListeners.call(-1, -1);
    }
}

void TimeGaugeControl::onContextMenu(std::int32_t, std::int32_t)
{
    const auto& view = owner.getScene().view;
    Window::PopupMenu menu;
    const Window::MenuItem item = menu.insertItem(L"フレーム範囲選択を解除", [this] { clearFrameRange(); });
    // The same test as in clearFrameRange, so the item is enabled just when choosing it has an
    // effect.
    Platform::Ui::setItemEnabled(item.menu, item.commandId, view.selectedFrameStart >= 0 && view.selectedFrameEnd >= 0);
    menu.insertSeparator();
    owner.createWindowMenu(menu);
    menu.show();
}

void TimeGaugeControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    const std::int32_t w = fullRect.width;
    const std::int32_t h = fullRect.height;
    if (w <= 0 || h <= 0) {
        return;
    }
    const PaintScope paint(*this);
    const Edit::Scene& scene = owner.getScene();
    const auto& view = scene.view;
    const std::int32_t first = view.displayFrame;
    const std::int32_t zoom = view.zoom.getValue();
    const auto x = [first, zoom](std::int64_t frame) { return Timeline::frameToX(frame, first, zoom); };
    fillArea(brushes->background.createResource());
    // Major ticks start at half the height and minor ones at three quarters: for a height of 40,
    // at 20 and 30.
    const std::int32_t m = std::int32_t(float(h) * 0.5f);
    const std::int32_t q = std::int32_t(float(h) * 0.75f);
    // The lower half is filled as outside the range first, then the range is painted over it. The
    // end frame belongs to the range, so the right edge is the x of end + 1, added in 64 bits so
    // that the largest frame cannot overflow.
    if (view.selectedFrameStart >= 0 && view.selectedFrameEnd >= 0) {
        fillRectangle(0.0f, float(m + 1), float(w), float(h), brushes->frameRangeOutside.createResource());
        fillRectangle(float(x(view.selectedFrameStart)), float(m + 1), float(x(std::int64_t(view.selectedFrameEnd) + 1)),
                      float(h), brushes->frameRangeSelect.createResource());
    }
    Resource::TextFormat& format = (*Font)[kRulerFont];
    const float lineHeight = format.getHeight();
    const std::int32_t labelY = std::int32_t(std::lround(float(h) * 0.5f - lineHeight)) + 1;
    for (const Tick& tick : computeTicks(zoom, displayScale(), first, w, scene.videoRate, scene.videoScale)) {
        if (tick.major) {
            drawText(tick.label.c_str(), format.get(), brushes->text.createResource(), tick.x, labelY, 0, 0);
        }
        // Labels are drawn at a negative x too, since their text may reach into view; a tick line
        // there could not.
        if (tick.x >= 0) {
            drawLine(tick.x, tick.major ? m : q, tick.x, h, brushes->border.createResource(), 1, nullptr);
        }
    }
    const std::int32_t a = x(view.cursorFrame);
    const std::int32_t e = x(std::int64_t(view.cursorFrame) + 1);
    // The cursor spans from its frame's x to the next frame's. At zoom 10000 that is 1 pixel,
    // drawn as a line; at 20000 it is 2, enough for the wide form.
    if (e >= 0 && a < w) {
        if (e - a < 2) {
            drawLine(a, 0, a, h, brushes->frameCursor.createResource(), 1, nullptr);
        } else if (owner.displayFrameCursorWide != 0) {
            fillRectangle(float(a), 0.0f, float(e), float(h), brushes->frameCursorWide.createResource());
        } else {
            drawLine(a, 0, a, h, brushes->frameCursor.createResource(), 1, nullptr);
            fillRectangle(float(a), float(q + 1), float(e), float(h), brushes->frameCursorWide.createResource());
        }
    }
}

}  // namespace Component
