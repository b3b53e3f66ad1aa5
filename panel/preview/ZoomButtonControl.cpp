/*
 * Turns a press and drag into zooming or scrolling of the preview. The press handlers choose the
 * mode and store the starting values, and onMouseDrag works from those instead of from its
 * previous result, so a press has to come first. A zoom of 0 means fitting to the window.
 */
#include "panel/preview/ZoomButtonControl.h"

#include <algorithm>
#include <cmath>

#include "media/resource/StyleImageSet.h"
#include "panel/preview/PreviewControl.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr std::size_t kMagnifierPicture = 7;

}  // namespace

ZoomButtonControl::ZoomButtonControl(PreviewControl* preview, Window::WindowControl* parent, std::int32_t x,
                                     std::int32_t y, std::int32_t width, std::int32_t height)
    : BitmapButtonControl(parent, x, y, width, height), preview(preview)
{
    acceptContextMenu = 1;
    acceptRightButton = 1;
    bitmap = images->bitmaps[kMagnifierPicture].createResource();
    toolTipText = L"プレビュー表示の拡大率を変更";
}

std::int32_t ZoomButtonControl::dragZoom(std::int32_t start, std::int32_t dy)
{
    // Two pixels make one step of 1%, and upward (negative) enlarges: from 100, dy -20 is 10 steps
    // and gives 110. A single pixel truncates to no step.
    const std::int32_t steps = dy / 2;
    auto value = static_cast<std::int32_t>(std::lround(static_cast<double>(start) * std::pow(1.01, -steps)));
    // At small zooms a step can round back to the start: 25 * 1.01 is 25.25, so 25. Moving by one
    // keeps the drag from sticking.
    if (value == start && steps != 0) {
        value = dy < 0 ? start + 1 : start - 1;
    }
    return std::clamp(value, PreviewControl::kMinZoom, PreviewControl::kMaxZoom);
}

std::wstring ZoomButtonControl::zoomText(std::int32_t zoom)
{
    return zoom == 0 ? std::wstring(L"WindowSize") : std::to_wstring(zoom) + L"%";
}

void ZoomButtonControl::onLButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::SplitNS);
    }
    procPaint();
    scrollMode = false;
    startZoom = preview != nullptr ? preview->getZoom() : 0;
    showToolTip(zoomText(startZoom));
}

void ZoomButtonControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::SizeAll);
    }
    procPaint();
    scrollMode = true;
    if (preview != nullptr) {
        startHorizontal = preview->horizontalBar.first;
        startVertical = preview->verticalBar.first;
    }
}

void ZoomButtonControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    if (preview == nullptr) {
        return;
    }
    if (scrollMode) {
        // Subtracted, so dragging 30 to the right from position 200 asks for 170.
        preview->scrollTo(startHorizontal - dx, startVertical - dy);
        return;
    }
    // Resolved on the first drag, not on the press, so a plain click leaves the fitted mode alone.
    // dragZoom multiplies its start, so a 0 would not scale.
    if (startZoom == 0) {
        startZoom = preview->getFitZoom();
    }
    preview->setZoom(dragZoom(startZoom, dy));
    showToolTip(zoomText(preview->getZoom()));
}

void ZoomButtonControl::onContextMenu(std::int32_t, std::int32_t)
{
    if (preview == nullptr) {
        return;
    }
    Window::PopupMenu menu;
    preview->insertZoomMenu(menu);
    menu.show();
}

void ZoomButtonControl::onCaptureEnd()
{
    BitmapButtonControl::onCaptureEnd();
    procPaint();
    Window::ToolTips::hide();
}

}  // namespace Component
