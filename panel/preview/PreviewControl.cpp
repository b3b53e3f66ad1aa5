/*
 * Presents one bitmap inside a panel, either fitted to the area or at a percentage with two scroll
 * bars. Captured frames come in through setStillFrame or setPlaybackFrame, become bitmap_, and the
 * canvas is repainted. getFrameRect says where the bitmap lies and, as a side effect, shows or
 * hides the bars, so asking for the rectangle can change the layout. Bar callbacks and
 * middle-button panning meet in scrollTo; the wheel and the zoom menu meet in setZoom, which
 * writes through a pointer into the owner's setting.
 */
#include "panel/preview/PreviewControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "core/SettingService.h"
#include "media/ImageBuffer.h"
#include "media/ImageCapture.h"
#include "panel/preview/FrameHandoff.h"
#include "panel/preview/PreviewVideoControl.h"
#include "platform/draw/Bitmap.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowMessage.h"
#include "window/BaseMenu.h"
#include "window/MouseCursor.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"

namespace Component {

namespace {

// Falls back to 20 pixels while the metric is zero or negative, so a shown bar keeps a usable
// thickness.
std::int32_t barSize()
{
    return Setting::Metric::scrollBarSize > 0 ? Setting::Metric::scrollBarSize : 20;
}

// Stores the numbers and moves nothing; callers follow up with layoutChildren to apply them.
// Negative numbers count back from the parent's far edge, and a width or height of 0 reaches that
// edge.
void setLayout(Window::WindowControl& control, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height)
{
    control.layoutX = x;
    control.layoutY = y;
    control.layoutWidth = width;
    control.layoutHeight = height;
}

}  // namespace

// An empty handler switches dropping off again, because acceptDrop follows whether there is a
// handler to call.
void PreviewControl::acceptFileDrop(FileDropHandler handler)
{
    fileDrop_ = std::move(handler);
    acceptDrop = fileDrop_ ? 1 : 0;
}

bool PreviewControl::onDragOver(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    return fileDrop_ && fileDrop_(drop.files, false);
}

bool PreviewControl::onDrop(std::int32_t, std::int32_t, Platform::Ui::DropData& drop)
{
    Window::ToolTips::hide();
    return fileDrop_ && fileDrop_(drop.files, true);
}

void PreviewControl::onDragLeave()
{
    Window::ToolTips::hide();
}

// area is declared before the canvas and the bars because it is their parent list. bitmap_ is
// declared later still, so the canvas must not ask for the bitmap in its own constructor.
PreviewControl::PreviewControl(std::int32_t* zoom, Window::WindowControlList* list, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(list, x, y, width, height),
      zoom(zoom),
      area(this, 0, 0, 0, 0),
      canvas(std::make_unique<PreviewVideoControl>(*this, &area, 0, 0, 0, 0)),
      horizontalBar(&area, 0, -barSize(), -barSize(), barSize()),
      verticalBar(&area, -barSize(), 0, barSize(), -barSize())
{
    acceptMiddleButton = 1;
    horizontalBar.changeCallback = [this](Control::ScrollBarControl&, std::int32_t position) {
        scrollTo(position, verticalBar.first);
    };
    verticalBar.changeCallback = [this](Control::ScrollBarControl&, std::int32_t position) {
        scrollTo(horizontalBar.first, position);
    };
    // The bars start parked and invisible to agree with barsShown being false; otherwise hideBars
    // would return early and leave them on screen.
    for (Control::ScrollBarControl* bar : {&horizontalBar, &verticalBar}) {
        setLayout(*bar, -1, -1, -1, -1);
        bar->visible = 0;
    }
    layoutChildren();
}

// Defined here because the unique_ptr members need the complete PreviewVideoControl and Bitmap
// types, which the header only declares.
PreviewControl::~PreviewControl() = default;

// Integer division rounds down so that the whole frame fits: a 1920x1080 bitmap in a 960x500 area
// gives min(50, 46) = 46. A tiny area can give less than kMinZoom, even 0.
std::int32_t PreviewControl::getFitZoom() const
{
    if (!bitmap_ || bitmap_->getWidth() <= 0 || bitmap_->getHeight() <= 0) {
        return 100;
    }
    const auto w = static_cast<std::uint32_t>(std::max(fullRect.width, 0));
    const auto h = static_cast<std::uint32_t>(std::max(fullRect.height, 0));
    return static_cast<std::int32_t>(std::min(w * 100u / static_cast<std::uint32_t>(bitmap_->getWidth()),
                                              h * 100u / static_cast<std::uint32_t>(bitmap_->getHeight())));
}

// Measures against the whole control, not the canvas, so the answer does not flip when the bars
// appear and shrink the canvas. Without a bitmap the rectangle is empty and the bars go away.
PreviewControl::FrameRect PreviewControl::getFrameRect()
{
    if (!bitmap_) {
        hideBars();
        return {};
    }
    const auto bw = static_cast<float>(bitmap_->getWidth());
    const auto bh = static_cast<float>(bitmap_->getHeight());
    const std::int32_t areaWidth = fullRect.width;
    const std::int32_t areaHeight = fullRect.height;
    const auto W = static_cast<float>(areaWidth);
    const auto H = static_cast<float>(areaHeight);
    if (*zoom <= 0) {
        hideBars();
        if (bw <= 0.0f || bh <= 0.0f) {
            return {};
        }
        // Compares the aspect ratios without dividing. 1920x1080 in a 1000x1000 area is the wider
        // one, so it takes the full width, becomes 562.5 high and starts at 218.75.
        if (bw * H > bh * W) {
            const float h = bh * W / bw;
            const float top = (H - h) / 2;
            return {0, top, W, top + h};
        }
        const float w = bw * H / bh;
        const float left = (W - w) / 2;
        return {left, 0, left + w, H};
    }
    const float w = bw * static_cast<float>(*zoom) * 0.01f;
    const float h = bh * static_cast<float>(*zoom) * 0.01f;
    // Centres the frame; a negative result means it overflows on that axis. Division truncates
    // toward zero, so a frame one pixel too wide still gives 0 and brings up no bars.
    std::int32_t left = (areaWidth - static_cast<std::int32_t>(std::floor(w))) / 2;
    std::int32_t top = (areaHeight - static_cast<std::int32_t>(std::floor(h))) / 2;
    if (left < 0 || top < 0) {
        showBars(static_cast<std::int32_t>(std::lround(w)), static_cast<std::int32_t>(std::lround(h)));
        // Both bars appear together, but just the overflowing axis follows its bar. 1920x1080 at
        // 100% in a 1000x1200 area scrolls sideways and keeps top at 60.
        if (left < 0) {
            left = -horizontalBar.first;
        }
        if (top < 0) {
            top = -verticalBar.first;
        }
    } else {
        hideBars();
    }
    const auto l = static_cast<float>(left);
    const auto t = static_cast<float>(top);
    return {l, t, l + w, t + h};
}

void PreviewControl::layoutChildren()
{
    // The area is updated first because the other three are laid out inside it.
    for (Window::WindowControl* child :
         {static_cast<Window::WindowControl*>(&area), static_cast<Window::WindowControl*>(canvas.get()),
          static_cast<Window::WindowControl*>(&horizontalBar), static_cast<Window::WindowControl*>(&verticalBar)}) {
        child->updateRect();
        child->procMove();
    }
}

// For a range of 0 to 2000 with 500 to 1499 visible, the centre is 1000 and the ratio 1000 / 2001,
// about 0.5. An empty range counts as centred.
float PreviewControl::centreRatio(const Control::ScrollBarControl& bar)
{
    const auto length = static_cast<float>(bar.maximum - bar.minimum + 1);
    if (length <= 0.0f) {
        return 0.5f;
    }
    return (static_cast<float>(bar.first + bar.last + 1) / 2.0f - static_cast<float>(bar.minimum)) / length;
}

// First gives each bar a page as long as the canvas, then moves that page to the ratio. The canvas
// must already be laid out, or the page length would be stale.
void PreviewControl::centreBars(float horizontalRatio, float verticalRatio)
{
    horizontalBar.setPosition(0, canvas->fullRect.width);
    horizontalBar.setPositionRatio(horizontalRatio);
    verticalBar.setPosition(0, canvas->fullRect.height);
    verticalBar.setPositionRatio(verticalRatio);
}

// On first appearance the view starts in the middle. An unchanged content size returns early,
// which keeps the user's scroll position over repeated getFrameRect calls. After a zoom, the old
// centre ratio is kept.
void PreviewControl::showBars(std::int32_t contentWidth, std::int32_t contentHeight)
{
    float horizontalRatio = 0.5f;
    float verticalRatio = 0.5f;
    if (!barsShown) {
        barsShown = true;
        const std::int32_t s = barSize();
        setLayout(*canvas, 0, 0, -s, -s);
        setLayout(horizontalBar, 0, -s, -s, 0);
        setLayout(verticalBar, -s, 0, 0, 0);
        horizontalBar.visible = 1;
        verticalBar.visible = 1;
        layoutChildren();
    } else if (contentWidth == contentWidth_ && contentHeight == contentHeight_) {
        return;
    } else {
        // Read before the ranges below are overwritten, since the ratio is relative to the old
        // range.
        horizontalRatio = centreRatio(horizontalBar);
        verticalRatio = centreRatio(verticalBar);
    }
    contentWidth_ = contentWidth;
    contentHeight_ = contentHeight;
    horizontalBar.minimum = std::min(0, contentWidth);
    horizontalBar.maximum = std::max(0, contentWidth);
    verticalBar.minimum = std::min(0, contentHeight);
    verticalBar.maximum = std::max(0, contentHeight);
    centreBars(horizontalRatio, verticalRatio);
    horizontalBar.procPaint();
    verticalBar.procPaint();
}

void PreviewControl::hideBars()
{
    // getFrameRect calls this for any frame that needs no bars, so the layout work is done just on
    // the change from shown to hidden.
    if (!barsShown) {
        return;
    }
    barsShown = false;
    contentWidth_ = contentHeight_ = 0;
    setLayout(*canvas, 0, 0, 0, 0);
    for (Control::ScrollBarControl* bar : {&horizontalBar, &verticalBar}) {
        setLayout(*bar, -1, -1, -1, -1);
        bar->visible = 0;
    }
    layoutChildren();
}

// Copies under the capture's own lock, as another thread may be filling it. An empty capture
// leaves the previous picture in place.
void PreviewControl::takeCapture(Media::ImageCapture& capture)
{
    std::lock_guard lock(capture.imageLock);
    const Media::ImageBuffer& image = capture.image;
    if (image.width == 0 || image.height == 0) {
        return;
    }
    // Frames of one size reuse the picture's memory: playback presents one every frame.
    if (bitmap_ && image.updateRenderTargetBitmap(*bitmap_, Media::ImageBuffer::AlphaMode::Premultiplied)) {
        return;
    }
    // Reached for the first picture, or when the existing bitmap could not be updated in place.
    bitmap_ = image.createRenderTargetBitmap(Media::ImageBuffer::AlphaMode::Premultiplied);
}

// The image lock and the anchors lock are taken one after the other, never nested. If the handles
// are not fresh, the canvas keeps those it has, so handling the same hand-over twice does not wipe
// them.
void PreviewControl::setStillFrame(Media::ImageCapture& capture, FrameHandoff& handoff)
{
    takeCapture(capture);
    {
        std::lock_guard lock(handoff.anchorsMutex);
        if (handoff.anchorsFresh) {
            std::swap(canvas->anchors, handoff.anchors);
            handoff.anchors.clear();
            handoff.anchorsFresh = false;
        }
    }
    canvas->layoutAnchors();
    canvas->procPaint();
}

void PreviewControl::setPlaybackFrame(Media::ImageCapture& capture)
{
    takeCapture(capture);
    canvas->anchors.clear();
    canvas->layoutAnchors();
    canvas->procPaint();
}

// Does not repaint; the caller follows with repaintCanvas when the change should show.
void PreviewControl::setBitmap(std::unique_ptr<Platform::Draw::Bitmap> bitmap)
{
    bitmap_ = std::move(bitmap);
}

// Stores the value unclamped, so that 0 can select fitting.
void PreviewControl::setZoom(std::int32_t value)
{
    *zoom = value;
    repaintCanvas();
}

void PreviewControl::repaintCanvas()
{
    canvas->procPaint();
}

// Moves to the neighbouring step, starting from the fitted zoom when fitting. From 46, wheel up
// gives 50 and wheel down gives 30; at 4000 another wheel up stays at 4000. The result is nonzero,
// so fitting mode ends here.
void PreviewControl::zoomByWheel(std::int32_t delta)
{
    const std::int32_t current = *zoom != 0 ? *zoom : getFitZoom();
    const auto count = static_cast<std::int32_t>(kZoomSteps.size());
    std::int32_t index = 0;
    if (delta < 0) {
        while (index < count && kZoomSteps[static_cast<std::size_t>(index)] < current) {
            ++index;
        }
        --index;
    } else {
        while (index < count && kZoomSteps[static_cast<std::size_t>(index)] <= current) {
            ++index;
        }
    }
    index = std::clamp(index, 0, count - 1);
    const std::int32_t step = std::clamp(kZoomSteps[static_cast<std::size_t>(index)], kMinZoom, kMaxZoom);
    setZoom(step);
    Window::ToolTips::showAtCursor(std::to_wstring(step) + L"%", -1);
}

void PreviewControl::insertZoomMenu(Window::BaseMenu& menu)
{
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::getInstance();
    if (settings == nullptr) {
        return;
    }
    const auto& value = settings->system.config.getValue("PreviewZoom");
    for (const auto& piece : value.split(",")) {
        // Text that is not a number becomes -1 and is skipped with the other negatives. After a
        // wheel step that is not in the list, no entry is checked.
        const std::int32_t entry = piece.toInt(-1);
        if (entry < 0) {
            continue;
        }
        wchar_t caption[32];
        if (entry == 0) {
            std::swprintf(caption, 32, L"WindowSize");
        } else {
            std::swprintf(caption, 32, L"%d%%", entry);
        }
        Window::MenuItem item = menu.insertItem(caption, [this, entry] { setZoom(entry); });
        item.setRadioCheck();
        if (entry == *zoom) {
            (void)Platform::Ui::setItemChecked(item.menu, item.commandId, true);
        }
    }
}

void PreviewControl::scrollTo(std::int32_t horizontalFirst, std::int32_t verticalFirst)
{
    bool moved = false;
    for (auto [bar, wanted] : {std::pair{&horizontalBar, horizontalFirst}, std::pair{&verticalBar, verticalFirst}}) {
        if (wanted == bar->first) {
            continue;
        }
        // Clamps so that the whole page stays in range: with a range of 0 to 2000 and a page of
        // 800, a wanted 1500 becomes 1200. The minimum is applied last and wins if the page is
        // longer than the range.
        const std::int32_t page = bar->last - bar->first;
        std::int32_t first = std::min(wanted, bar->maximum - page);
        first = std::max(first, bar->minimum);
        bar->setPosition(first, first + page);
        bar->procPaint();
        moved = true;
    }
    if (moved) {
        repaintCanvas();
    }
}

void PreviewControl::onMButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::SizeAll);
    }
    panStartX = horizontalBar.first;
    panStartY = verticalBar.first;
}

// dx and dy are taken as totals since the button went down, hence the fixed start. Starting at
// 300, a drag of 50 to the right scrolls to 250, so the picture follows the mouse.
void PreviewControl::onMouseDrag(std::int32_t dx, std::int32_t dy)
{
    scrollTo(panStartX - dx, panStartY - dy);
}

void PreviewControl::procPaint()
{
    if (!preparePaint()) {
        return;
    }
    // A named local, so the paint scope stays open until the canvas and both bars have painted.
    const PaintScope paint(*this);
    canvas->procPaint();
    horizontalBar.procPaint();
    verticalBar.procPaint();
}

void PreviewControl::procMove()
{
    if (!barsShown) {
        layoutChildren();
        return;
    }
    // Taken before the new layout so that resizing the panel keeps the same part of the picture in
    // the middle.
    const float horizontalRatio = centreRatio(horizontalBar);
    const float verticalRatio = centreRatio(verticalBar);
    layoutChildren();
    centreBars(horizontalRatio, verticalRatio);
}

}  // namespace Component
