/*
 * Checks a scrolling list of items: layout, scroll range, reordering by drag, scrolling by drag,
 * button and wheel, and the fill below the last item. The view is 200 by 50 and the items are 20
 * high, so three items already overflow it by 10. Tests add items and then call refresh, which
 * sorts them by their order value, lays them out and shows or hides the bar. Positions are then
 * read from the bar, the inner list's scroll offset and the items' rectangles.
 */
#include "window/widget/ListItemControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "ServiceWidgetFixture.h"
#include "window/widget/ButtonControl.h"

namespace {

using ServiceWidgetTest::ServiceWidgetFixture;

// A row of the list: a button that keeps its sort key.
class Item final : public Control::ButtonControl, public Control::ListItemBase {
public:
    // The width is given as 0 because the list sets it on refresh, to the view's width less that
    // of the bar while the bar shows.
    Item(Control::ListItemControl& owner, std::int32_t order, std::int32_t height, bool movable)
        : ButtonControl(&owner.itemList, 0, 0, 0, height), ListItemBase(&owner, this), order(order), movable(movable)
    {
    }
    std::int32_t getOrder() override { return order; }
    // The list writes the key back when items swap, so it must be stored, not just reported.
    void setOrder(std::int32_t value) override { order = value; }
    bool isMovable() override { return movable; }
    void procPaint() override {}

    std::int32_t order;
    bool movable;
};

class ListItemControlTest : public ServiceWidgetFixture {
public:
    void SetUp() override
    {
        ServiceWidgetFixture::SetUp();
        view = std::make_unique<Window::WindowControlList>(list().host, &area, &area, 200);
        view->updateRect();
        items = std::make_unique<Control::ListItemControl>(view.get(), 0);
    }
    void TearDown() override
    {
        // The control was built on the view's pointer, so it goes first.
        items.reset();
        view.reset();
        ServiceWidgetFixture::TearDown();
    }
    Item& add(std::int32_t order, std::int32_t height, bool movable = true)
    {
        auto* item = new Item(*items, order, height, movable);
        items->items.emplace_back(item);
        return *item;
    }
    std::vector<std::int32_t> orderShown() const
    {
        std::vector<std::int32_t> shown;
        for (const auto& item : items->items) {
            shown.push_back(item->getOrder());
        }
        return shown;
    }

    Window::WindowRect area{0, 0, 200, 50};
    std::unique_ptr<Window::WindowControlList> view;
    std::unique_ptr<Control::ListItemControl> items;
};

TEST_F(ListItemControlTest, TheBarShowsOnlyWhileTheItemsDoNotFit)
{
    const int w = Setting::Metric::scrollBarSize;
    ASSERT_GT(w, 0);
    add(2, 20);
    add(0, 20);
    add(1, 20);
    items->refresh();
    // Added as 2, 0, 1: refresh sorted them by their keys.
    EXPECT_EQ(orderShown(), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(items->contentHeight, 60);
    EXPECT_TRUE(items->bar->visible);
    EXPECT_EQ(items->bar->step, 40);
    EXPECT_EQ(items->items[0]->control->fullRect.width, 200 - w);
    EXPECT_EQ(items->items[2]->control->fullRect.y, 40);

    struct Case {
        std::int32_t asked, position;
    };
    // Content of 60 in a view of 50 leaves a range of 0 to 10, so 99 becomes 10 and -5 becomes 0.
    // The last case leaves the position at 7 for the check that follows.
    for (const Case& c : std::vector<Case>{{10, 10}, {99, 10}, {-5, 0}, {7, 7}}) {
        items->setScrollPosition(c.asked);
        EXPECT_EQ(items->bar->first, c.position) << c.asked;
        EXPECT_EQ(items->itemList.scrollY, c.position) << c.asked;
    }
    // Item rectangles take up the scroll offset when the rectangles are updated: the first item
    // then lies at 0 - 7.
    items->itemList.updateRect();
    EXPECT_EQ(items->items[0]->control->fullRect.y, -7);

    // Fewer items fit again: no bar, from the top, full width.
    items->items.pop_back();
    items->refresh();
    EXPECT_EQ(items->contentHeight, 40);
    EXPECT_FALSE(items->bar->visible);
    EXPECT_EQ(items->bar->first, 0);
    EXPECT_EQ(items->items[0]->control->fullRect.width, 200);
}

TEST_F(ListItemControlTest, AHeldItemSwapsPastItsNeighbours)
{
    Item& first = add(0, 20);
    add(1, 20);
    add(2, 20, false);
    items->refresh();
    first.held = true;
    // Downwards past 24 pixels below its top.
    first.dragTo(first.fullRect.y + 24);
    EXPECT_EQ(orderShown(), (std::vector<std::int32_t>{0, 1, 2}));
    first.dragTo(first.fullRect.y + 25);
    EXPECT_EQ(items->indexOf(&first), 1);
    // The sort key follows the new place, so a later refresh, which sorts by it, keeps the order.
    EXPECT_EQ(first.order, 1);
    // Upwards past 4 above.
    first.dragTo(first.fullRect.y - 4);
    EXPECT_EQ(items->indexOf(&first), 1);
    first.dragTo(first.fullRect.y - 5);
    EXPECT_EQ(items->indexOf(&first), 0);
    // Onto an item that may not move: nothing.
    first.dragTo(first.fullRect.y + 25);
    first.dragTo(first.fullRect.y + 25);
    // The first of the two drags swaps with the movable neighbour; the second meets the fixed item
    // at index 2 and changes nothing.
    EXPECT_EQ(items->indexOf(&first), 1);
    // Not held: nothing at all.
    first.held = false;
    first.dragTo(first.fullRect.y - 30);
    EXPECT_EQ(items->indexOf(&first), 1);
}

TEST_F(ListItemControlTest, DraggingBeyondTheEdgesScrolls)
{
    System::Singleton<Setting::SettingService>::getInstance()->dragAutoScrollRatio = 50;
    for (int i = 0; i < 10; ++i) {
        add(i, 20, i != 0);
    }
    items->refresh();
    Control::ListItemBase& fixed = *items->items[0];
    // A fixed item can still be held, and dragging it still scrolls the list.
    fixed.held = true;
    struct Case {
        std::int32_t y, position;
    };
    // 30 below scrolls 15, 3 below 1.5 rounded away from zero, inside nothing, above back.
    const std::vector<Case> cases = {{80, 15}, {53, 17}, {25, 17}, {-3, 15}, {-300, 0}};
    for (const Case& c : cases) {
        fixed.dragTo(c.y);
        EXPECT_EQ(items->bar->first, c.position) << c.y;
    }
    // An immovable item never reorders.
    EXPECT_EQ(items->indexOf(&fixed), 0);
}

TEST_F(ListItemControlTest, RightButtonPansAndTheWheelStepsTheBar)
{
    for (int i = 0; i < 10; ++i) {
        add(i, 20);
    }
    items->refresh();
    ASSERT_EQ(items->bar->step, 40);
    wheel(50, 25, -120);
    EXPECT_EQ(items->bar->first, 40);
    // Cleared first: if the press recorded nothing, the drag below would end at 0 + 30 = 30. It
    // records 60, so the result is 60 + 30 = 90.
    items->dragStartPosition = 0;
    items->setScrollPosition(60);
    items->onRButtonDown(50, 25);
    items->onMouseDrag(0, -30);
    EXPECT_EQ(items->bar->first, 90);
    items->onMouseDrag(0, -900);
    // Ten items of 20 make 200, less the view's 50, so the range ends at 150.
    EXPECT_EQ(items->bar->first, 150);
}

}  // namespace

namespace {

TEST_F(ListItemControlTest, FillsTheViewBelowTheLastItem)
{
    add(0, 20);
    add(1, 20);
    items->refresh();
    const QImage shot = paintAndGrab(*items);
    // The items of this test paint nothing: only the part below them is filled.
    EXPECT_EQ(boxOf(shot, QRect(0, 0, 200, 60), style("Background"), 0), QRect(0, 40, 200, 10));
}

}  // namespace
