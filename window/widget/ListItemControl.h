#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "window/WindowControlRenderTarget.h"
#include "window/widget/ScrollBarControl.h"

namespace Control {

class ListItemControl;

// The part of an item widget through which its list reads and changes its place.
class ListItemBase {
public:
    ListItemBase(ListItemControl* list, Window::WindowControl* control) : list(list), control(control) {}
    virtual ~ListItemBase() = default;
    virtual std::int32_t getOrder() = 0;
    virtual void setOrder(std::int32_t) {}
    virtual bool isMovable() { return false; }

    // The pointer's y in the host window while the item is held: scrolls at the list's
    // edges and moves the item one place past a neighbour.
    void dragTo(std::int32_t y);
    // Exchanges the two items' places when both may move.
    void swapWith(ListItemBase& other);

    ListItemControl* list;
    Window::WindowControl* control;
    bool held = false;
};

// A column of items of any height with a vertical bar shown only when they do not fit,
// wheel scrolling, panning with the right button and reordering by dragging.
class ListItemControl : public Window::WindowControlRenderTarget {
public:
    ListItemControl(Window::WindowControlList* list, std::int32_t top);
    ~ListItemControl() override;

    // Stacks the items top to bottom, narrower by the bar while it shows.
    void layoutItems();
    // Clamped; shows or hides the bar.
    void setScrollPosition(std::int32_t position);
    std::int32_t indexOf(const ListItemBase* item) const;
    // Sorts by order, stacks, lays out and repaints: after items changed.
    void refresh();

    void onMouseDrag(std::int32_t dx, std::int32_t dy) override;
    void onRButtonDown(std::int32_t x, std::int32_t y) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, std::int32_t delta) override;
    void procPaint() override;
    void procMove() override;

    std::int32_t contentHeight = 0;
    std::int32_t dragStartPosition = 0;
    Window::WindowControlList barList;
    Window::WindowControlList itemList;
    // Display order; the owner fills it with items made on itemList.
    std::vector<std::unique_ptr<ListItemBase>> items;
    std::unique_ptr<ScrollBarControl> bar;
};

}  // namespace Control
