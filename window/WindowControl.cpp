/*
 * Places the controls of a panel and cuts them to its visible part. Each control keeps a layout
 * rule relative to a reference rectangle, the list's or its parent control's, and updateRect turns
 * that rule into a full rectangle and a clipped one. WindowControlList::updateRect first applies
 * the scroll offset to its own rectangle and then updates the controls in the order they were
 * made.
 */
#include "window/WindowControl.h"

#include <algorithm>

#include "media/RenderTargetWindow.h"
#include "platform/ui/Window.h"
#include "window/MouseCursor.h"
#include "window/ToolTips.h"

namespace Window {

namespace {

// One axis of the layout rule.
void layoutAxis(std::int32_t position, std::int32_t size, std::int32_t referenceStart, std::int32_t referenceSize,
                std::int32_t& start, std::int32_t& end)
{
    // A negative position counts back from the far edge, and a size of zero or less sets the end
    // relative to that edge. In a reference from 100 to 300, position -50 with size 20 gives 250
    // to 270, and position 10 with size -10 gives 110 to 290.
    start = position + (position < 0 ? referenceStart + referenceSize : referenceStart);
    end = size > 0 ? start + size : referenceStart + referenceSize + size;
    if (end < start) {
        end = start;
    }
}

}  // namespace

WindowControl::WindowControl(WindowControlList* list, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height)
    : WindowMouse(list->getHostWindow(), &clippedRect, list->depth + 1),
      list(list),
      layoutX(x),
      layoutY(y),
      layoutWidth(width),
      layoutHeight(height),
      clipRect(list->clipRect),
      referenceRect(&list->rect)
{
    list->controls.push_back(this);
    WindowControl::updateRect();
}

// A child is laid out against its parent's full rectangle but cut by the clipped one, so it keeps
// its place while the parent is partly scrolled away. Both are held as pointers, so the parent
// must outlive the child's updates. Being added later, the child is also updated after its parent.
WindowControl::WindowControl(WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height)
    : WindowMouse(parent->window, &clippedRect, parent->depth + 1),
      list(parent->list),
      layoutX(x),
      layoutY(y),
      layoutWidth(width),
      layoutHeight(height),
      clipRect(&parent->clippedRect),
      referenceRect(&parent->fullRect)
{
    list->controls.push_back(this);
    WindowControl::updateRect();
}

WindowControl::~WindowControl()
{
    auto& controls = list->controls;
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
}

void WindowControl::procMove() {}

// Position -1 and width -1 both end one pixel before the far edge, 199 and 199 in a reference 200
// wide, so the control has no width and later layouts keep it so.
void WindowControl::hideFromLayout()
{
    layoutX = -1;
    layoutWidth = -1;
    updateRect();
    visible = 0;
}

void WindowControl::updateRect()
{
    const WindowRect& r = *referenceRect;
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    layoutAxis(layoutX, layoutWidth, r.x, r.width, left, right);
    layoutAxis(layoutY, layoutHeight, r.y, r.height, top, bottom);
    setRect(left, top, right, bottom);
}

void WindowControl::setRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    fullRect = WindowRect{left, top, right - left, bottom - top};
    const WindowRect& c = *clipRect;
    // A clip of negative size counts as empty (clamping needs its low bound first).
    const std::int32_t clipRight = std::max(c.x, c.x + c.width);
    const std::int32_t clipBottom = std::max(c.y, c.y + c.height);
    // A control outside the clip collapses at its edge: 250 to 300 in a clip from 0 to 200 becomes
    // 200 with width 0.
    const std::int32_t x = std::clamp(left, c.x, clipRight);
    const std::int32_t y = std::clamp(top, c.y, clipBottom);
    placeRect(clippedRect, {x, y, std::clamp(right, c.x, clipRight) - x, std::clamp(bottom, c.y, clipBottom) - y});
}

void WindowControl::trackMouseHover()
{
    if (mouseCursor != nullptr) {
        mouseCursor->trackMouseHover(this);
    }
}

void WindowControl::showToolTip(const std::wstring& text)
{
    std::int32_t x = clippedRect.x + clippedRect.width + 2;
    std::int32_t y = clippedRect.y;
    if (window != nullptr) {
        window->clientToScreen(x, y);
    }
    ToolTips::show({x, y}, text, 0);
}

WindowControlList::WindowControlList(Media::RenderTargetWindow* host, const WindowRect* source, const WindowRect* clip,
                                     std::int32_t depth)
    : host(host), depth(depth), clipRect(clip), sourceRect(source)
{
    updateRect();
}

void WindowControlList::updateRect()
{
    // Copied afresh each time, so the scroll offset never adds up over several updates. The clip
    // is separate and does not scroll.
    rect = *sourceRect;
    rect.x -= scrollX;
    rect.y -= scrollY;
    // By index: a control may add children to the list while it moves.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        WindowControl* control = controls[i];
        control->updateRect();
        control->procMove();
    }
}

Platform::Ui::Window* WindowControlList::getHostWindow() const
{
    return host ? host->hostWindow : nullptr;
}

}  // namespace Window
