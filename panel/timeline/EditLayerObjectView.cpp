// The strip's right-button view drags, its wheel and the files dropped on it.

#include <algorithm>
#include <cmath>

#include "panel/timeline/EditComponent.h"
#include "panel/timeline/EditLayerObjectControl.h"
#include "panel/timeline/LayerFileDrop.h"
#include "panel/timeline/TimelineGeometry.h"
#include "platform/ui/VirtualKey.h"
#include "project/FrameZoom.h"
#include "project/Scene.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

constexpr int kControlKey = 17;
constexpr int kAltKey = 18;

}  // namespace

// The hover mark and the drop itself both go through this call, so a file lands at the frame that
// was shown while dragging.
std::int32_t EditLayerObjectControl::placeFrame(std::int32_t frame)
{
    return snapFrame(frame);
}

// Records the pointer, scroll position, zoom and layer height at the press; dragView computes
// everything from these values. Without a mouseCursor it returns before viewDrag is set, so no
// drag begins.
void EditLayerObjectControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor == nullptr) {
        return;
    }
    Window::CursorShape shape = Window::CursorShape::SizeAll;
    viewDrag = ViewDrag::Pan;
    if (Platform::Ui::isKeyDown(kControlKey)) {
        // With Ctrl held, the sign of x picks the drag: a press at x = -5 changes the layer
        // height, one at x = 5 the zoom.
        viewDrag = x < 0 ? ViewDrag::LayerHeight : ViewDrag::Zoom;
        shape = x < 0 ? Window::CursorShape::SizeNS : Window::CursorShape::SizeWE;
    }
    const Edit::Scene& s = scene();
    viewPressX = x;
    viewPressY = y;
    viewFirstFrame = s.view.displayFrame;
    viewFirstLayer = s.view.displayLayer;
    viewZoom = s.view.zoom.getValue();
    viewLayerHeight = owner.getLayerHeight();
    mouseCursor->beginCapture(x, y, shape);
}

// Works from the total distance since the press, not since the last call, so rounding does not add
// up and moving back to the press point restores the starting view.
void EditLayerObjectControl::dragView(std::int32_t x, std::int32_t y)
{
    const std::int32_t dx = x - viewPressX;
    const std::int32_t dy = y - viewPressY;
    switch (viewDrag) {
    case ViewDrag::Pan: {
        // A zoom of 10000 is one pixel per frame. At zoom 5000, dragging 100 pixels right gives
        // 100 * 10000 / 5000 = 200 frames earlier. The product is taken in 64 bits because dx *
        // 10000 can exceed 32.
        const std::int64_t frame = std::int64_t(viewFirstFrame) - std::int64_t(dx) * 10000 / std::max(viewZoom, 1);
        // The division truncates toward zero, so the layer changes only after a full layer height:
        // with height 20, dy = 19 moves nothing and dy = 20 moves one layer.
        const std::int32_t layer = viewFirstLayer - dy / std::max(viewLayerHeight, 1);
        // The last scroll position still fills the view; when the whole extent fits, the maximum
        // with 0 keeps the clamp range valid.
        const std::int64_t lastFrame = std::max(owner.getFrameExtent() - owner.getVisibleFrameCount(), 0);
        const std::int32_t lastLayer = std::max(owner.getLayerExtent() - owner.getVisibleLayerCount(), 0);
        owner.setScroll(std::clamp(layer, 0, lastLayer), std::int32_t(std::clamp<std::int64_t>(frame, 0, lastFrame)));
        break;
    }
    case ViewDrag::Zoom: {
        // x - dx is the press position, so the zoom grows with the pointer's distance from the
        // left edge: pressed at 200 and now at 300, zoom 10000 becomes 15000. The lower limit of 1
        // prevents a division by zero.
        const double zoom = double(viewZoom) * double(std::max(1, x)) / double(std::max(1, x - dx));
        const auto value = std::int32_t(std::clamp<long>(std::lround(zoom), Edit::FrameZoom::MinValue,
                                                         Edit::FrameZoom::MaxValue));
        if (value != owner.getZoom()) {
            owner.setZoom(value, viewFirstFrame, true);
        }
        break;
    }
    case ViewDrag::LayerHeight: {
        // The same ratio taken vertically: pressed at y = 100 and now at 150, a height of 20
        // becomes 30.
        const double ratio = double(std::max(1, y)) / double(std::max(1, y - dy));
        const auto height = std::int32_t(std::clamp<long>(std::lround(ratio * viewLayerHeight), 1, 1 << 20));
        if (height != owner.getLayerHeight()) {
            owner.setLayerHeight(height);
        }
        break;
    }
    case ViewDrag::None:
        break;
    }
}

// Ctrl zooms; otherwise the wheel scrolls either frames or layers, one of them per call, and
// setScroll receives the other unchanged.
void EditLayerObjectControl::onMouseWheel(std::int32_t x, std::int32_t, std::int32_t delta)
{
    const Edit::Scene& s = scene();
    const std::int32_t zoom = s.view.zoom.getValue();
    if (Platform::Ui::isKeyDown(kControlKey)) {
        const std::int32_t next = s.view.zoom.getStepZoom(delta > 0 ? 1 : -1).getValue();
        const std::int32_t anchor = owner.zoomFrameByCursorFrame != 0
                                        ? s.view.cursorFrame
                                        : Timeline::xToFrame(x, s.view.displayFrame, zoom);
        owner.setZoom(next, anchor, false);
        return;
    }
    // Alt swaps the two scroll directions: with layerWheelMode 0 the plain wheel scrolls frames
    // and Alt scrolls layers, with any other mode it is the reverse.
    const bool frames = Platform::Ui::isKeyDown(kAltKey) == (owner.layerWheelMode != 0);
    std::int32_t layer = s.view.displayLayer;
    std::int32_t frame = s.view.displayFrame;
    if (frames) {
        // 100 pixels a notch, whatever the zoom; turning toward the user goes to later frames.
        const std::int64_t step = (delta < 1 ? 1000000 : -1000000) / std::max(zoom, 1);
        const std::int64_t last = std::max(owner.getFrameExtent() - owner.getVisibleFrameCount(), 0);
        frame = std::int32_t(std::clamp<std::int64_t>(frame + step, 0, last));
    } else {
        const std::int32_t last = std::max(owner.getLayerExtent() - owner.getVisibleLayerCount(), 0);
        layer = std::clamp(layer + (delta < 1 ? 1 : -1), 0, last);
    }
    owner.setScroll(layer, frame);
}

// The first file alone decides whether the drag is accepted. A refusal also clears the mark and
// tooltip that an earlier call may have shown.
bool EditLayerObjectControl::onDragOver(std::int32_t x, std::int32_t, Platform::Ui::DropData& drop)
{
    const std::wstring caption = drop.files.empty() ? std::wstring() : LayerFileDrop::caption(drop.files.front());
    if (caption.empty()) {
        restoreSavedImage();
        Window::ToolTips::hide();
        return false;
    }
    const Edit::Scene& s = scene();
    drawDropCursor(placeFrame(Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue())));
    Window::ToolTips::showAtCursor(caption, 0);
    return true;
}

void EditLayerObjectControl::onDragLeave()
{
    restoreSavedImage();
    Window::ToolTips::hide();
}

bool EditLayerObjectControl::onDrop(std::int32_t x, std::int32_t y, Platform::Ui::DropData& drop)
{
    restoreSavedImage();
    Window::ToolTips::hide();
    if (drop.files.empty()) {
        return false;
    }
    const Edit::Scene& s = scene();
    const std::int32_t frame = placeFrame(Timeline::xToFrame(x, s.view.displayFrame, s.view.zoom.getValue()));
    // A y above the strip counts as 0, and the row is capped at the last valid index,
    // kMaxLayerRows - 1.
    const std::int32_t row =
        std::min(Timeline::yToLayer(std::max(y, 0), s.view.displayLayer, layerHeight), Timeline::kMaxLayerRows - 1);
    return LayerFileDrop::dropFiles(drop.files, row, frame, owner.separateVideoAudio != 0);
}

}  // namespace Component
