/*
 * Stacks items in a column, scrolls and paints them, and lets a held item be dragged past its
 * neighbours. The bar lives in barList and the items in itemList, whose scrollY shifts them.
 * Layout and scrolling depend on each other: setScrollPosition clamps against the contentHeight
 * that layoutItems adds up, and stacks the items again when the bar appears or goes, since their
 * width changes. The bar's callback, panning and dragTo follow a scroll with itemList.updateRect
 * to place the items and procPaint to show them.
 */
#include "window/widget/ListItemControl.h"

#include <algorithm>
#include <cmath>

#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/RenderTargetWindow.h"
#include "window/MouseCursor.h"

namespace Control {

namespace {

std::int32_t barWidth()
{
    return Setting::Metric::scrollBarSize > 0 ? Setting::Metric::scrollBarSize : 20;
}

std::int32_t autoScrollRatio()
{
    const auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    return settings != nullptr ? settings->dragAutoScrollRatio : 50;
}

void hideBar(ScrollBarControl& bar)
{
    bar.visible = 0;
    bar.layoutX = bar.layoutY = bar.layoutWidth = bar.layoutHeight = -1;
    bar.updateRect();
    bar.procMove();
}

}  // namespace

void ListItemBase::dragTo(std::int32_t y)
{
    if (!held || list == nullptr) {
        return;
    }
    ListItemControl& l = *list;
    const std::int32_t e = y - l.clippedRect.y;
    std::int32_t overshoot = 0;
    if (e < 0) {
        overshoot = e;
    } else if (e > l.clippedRect.height) {
        overshoot = e - l.clippedRect.height;
    }
    if (overshoot != 0) {
        // Scrolls by a percentage of the distance past the edge: 30 pixels below at ratio 50 adds
        // 15 to the position, and above the top the amount is negative. setScrollPosition clamps
        // it at the ends.
        const float amount = static_cast<float>(overshoot) * static_cast<float>(autoScrollRatio()) / 100.0f;
        l.setScrollPosition(l.bar->first + static_cast<std::int32_t>(std::lround(amount)));
        l.itemList.updateRect();
        l.procPaint();
    }
    // A held item that cannot move still scrolls the list; only the reordering below needs
    // isMovable.
    if (!isMovable()) {
        return;
    }
    // Measured from the item's current top, after any scrolling above has moved it.
    const std::int32_t d = y - control->fullRect.y;
    const std::int32_t h = control->fullRect.height;
    const std::int32_t i = l.indexOf(this);
    const auto count = static_cast<std::int32_t>(l.items.size());
    if (i < 0 || count == 1) {
        return;
    }
    if (d < 0) {
        if (i == 0) {
            return;
        }
        ListItemBase& previous = *l.items[static_cast<std::size_t>(i - 1)];
        // For an item 20 high under one 60 high, t is -20, so they swap once the pointer is more
        // than 24 above the item's top. A taller item gives a positive t, cut to 0, and swaps
        // after 4 pixels.
        std::int32_t t = (h - previous.control->fullRect.height) / 2;
        if (t > 0) {
            t = 0;
        }
        if (d < t - 4) {
            swapWith(previous);
        }
    } else {
        if (i == count - 1) {
            return;
        }
        ListItemBase& next = *l.items[static_cast<std::size_t>(i + 1)];
        const std::int32_t hn = next.control->fullRect.height;
        // With h 20 and hn 60 this is 40, so the swap comes beyond 44. The 4 pixel margins in both
        // directions keep a pointer that has just caused a swap from swapping the items straight
        // back.
        const std::int32_t t = std::min(hn, (h + hn) / 2);
        if (d > t + 4) {
            swapWith(next);
        }
    }
}

void ListItemBase::swapWith(ListItemBase& other)
{
    if (!isMovable() || !other.isMovable()) {
        return;
    }
    // Only the order values change hands here; refresh then sorts the items into their new places.
    const std::int32_t a = getOrder();
    setOrder(other.getOrder());
    other.setOrder(a);
    if (list != nullptr) {
        list->refresh();
    }
}

ListItemControl::ListItemControl(Window::WindowControlList* list, std::int32_t top)
    : WindowControlRenderTarget(list, 0, top, 0, 0),
      barList(list->host, &fullRect, &clippedRect, depth),
      itemList(list->host, &fullRect, &clippedRect, depth)
{
    acceptWheel = 1;
    acceptRightButton = 1;
    barList.updateRect();
    itemList.updateRect();
    const std::int32_t w = barWidth();
    bar = std::make_unique<ScrollBarControl>(&barList, -w, 0, w, 0);
    bar->changeCallback = [this](ScrollBarControl&, std::int32_t first) {
        setScrollPosition(first);
        itemList.updateRect();
        procPaint();
    };
    hideBar(*bar);
}

// Items before the bar, both before their lists.
ListItemControl::~ListItemControl()
{
    items.clear();
    bar.reset();
}

void ListItemControl::refresh()
{
    // Items of equal order may end up in any sequence, as std::sort is not stable.
    std::sort(items.begin(), items.end(),
              [](const std::unique_ptr<ListItemBase>& a, const std::unique_ptr<ListItemBase>& b) {
                  return a->getOrder() < b->getOrder();
              });
    // Runs before procMove, which clamps the scroll position against the new contentHeight.
    layoutItems();
    procMove();
    procPaint();
}

void ListItemControl::layoutItems()
{
    contentHeight = 0;
    const std::int32_t width = bar->visible ? -barWidth() : 0;
    for (const auto& item : items) {
        Window::WindowControl& c = *item->control;
        c.layoutX = 0;
        c.layoutY = contentHeight;
        c.layoutWidth = width;
        // Each item keeps its own height; the list sets only its place and width.
        c.layoutHeight = c.fullRect.height;
        c.updateRect();
        // Read after updateRect, so a height changed there still counts. Items 30 and 50 high
        // start at 0 and 30 and give a contentHeight of 80.
        contentHeight += c.fullRect.height;
    }
}

void ListItemControl::setScrollPosition(std::int32_t position)
{
    const std::int32_t h = clippedRect.height;
    // Content 500 high in a view of 200 allows 0 to 300; content that fits is held at 0.
    position = std::clamp(position, 0, std::max(0, contentHeight - h));
    bar->minimum = std::min(contentHeight, 0);
    bar->maximum = std::max(contentHeight, 0);
    bar->setPosition(bar->first, bar->last);
    bar->setPosition(position, position + h);
    itemList.scrollY = position;
    if (contentHeight > h && !bar->visible) {
        const std::int32_t w = barWidth();
        bar->visible = 1;
        bar->layoutX = -w;
        bar->layoutY = 0;
        bar->layoutWidth = w;
        bar->layoutHeight = 0;
        bar->updateRect();
        bar->procMove();
        // One step is twice the average item height: 10 items totalling 400 give 80. The empty
        // case avoids dividing by zero.
        bar->step = items.empty() ? 1 : 2 * contentHeight / static_cast<std::int32_t>(items.size());
        layoutItems();
    } else if (contentHeight <= h && bar->visible) {
        hideBar(*bar);
        layoutItems();
    }
}

std::int32_t ListItemControl::indexOf(const ListItemBase* item) const
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].get() == item) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void ListItemControl::procMove()
{
    // Applies the current position again, so that a changed height clamps it anew and shows or
    // hides the bar.
    setScrollPosition(bar->first);
    barList.updateRect();
    itemList.updateRect();
}

void ListItemControl::procPaint()
{
    const Window::WindowRect& c = clippedRect;
    if (!preparePaint()) {
        return;
    }
    {
        // The clip's top left is the origin of what is drawn inside it.
        const ClipScope clip(*this, c.x, c.y, c.x + c.width, c.y + c.height, true);
        // The bottom of the last item within the clip. Items paint themselves, so only the strip
        // beneath them is filled: an unscrolled, unclipped list 200 high with 150 of content fills
        // 150 to 200.
        const std::int32_t below = fullRect.y + contentHeight - itemList.scrollY - c.y;
        if (below < c.height) {
            fillRectangle(0.0f, static_cast<float>(std::max(below, 0)), static_cast<float>(c.width),
                          static_cast<float>(c.height), brushes->background.createResource());
        }
    }
    for (Window::WindowControl* control : barList.controls) {
        control->procPaint();
    }
    for (Window::WindowControl* control : itemList.controls) {
        control->procPaint();
    }
}

void ListItemControl::onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta)
{
    // Converts the point from this control's coordinates to the bar's, so the wheel scrolls from
    // anywhere over the list.
    bar->onMouseWheel(x + rect->x - bar->rect->x, y + rect->y - bar->rect->y, delta);
}

void ListItemControl::onRButtonDown(std::int32_t x, std::int32_t y)
{
    if (mouseCursor != nullptr) {
        mouseCursor->beginCapture(x, y, Window::CursorShape::SizeAll);
    }
    dragStartPosition = bar->first;
}

void ListItemControl::onMouseDrag(std::int32_t, std::int32_t dy)
{
    // Counts from the position at the press, and the content follows the pointer: 30 down from
    // position 100 gives 70.
    setScrollPosition(dragStartPosition - dy);
    itemList.updateRect();
    procPaint();
}

}  // namespace Control
