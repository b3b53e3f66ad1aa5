/*
 * Checks the timeline panel's arithmetic between pixels, frames and layer rows: scroll limits,
 * zoom anchoring, auto-scroll, row heights, selected ranges, and how the view follows the cursor
 * or playback. The tests build a scene from text, make the panel and, where sizes matter, give the
 * strip a known pixel width. They then drive the panel, the edit object or an event list and read
 * the outcome from the scene's view, which the panel works on. A scene rebuilt after the panel
 * exists is followed by updateExtent before its scroll limits are checked.
 */
#include "TimelineFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "panel/timeline/TimelineGeometry.h"
#include "window/widget/ScrollBarControl.h"

namespace TimelineTest {
namespace {

// Records each view range notification, so that a test can count the calls as well as check the
// final state.
class TimelineGeometryTest : public TimelineFixture {
protected:
    TimelineGeometryTest()
    {
        events().viewRangeListeners.subscribe(this, [this](int first, int count) { ranges.emplace_back(first, count); });
    }
    // The subscribed lambda captures this and writes to ranges, so it has to go before ranges is
    // destroyed.
    ~TimelineGeometryTest() override { events().removeListeners(this); }

    // The strip at that width and the panel at that height.
    void resize(int stripWidth, int height)
    {
        // The strip gets what the header column and the vertical scroll bar leave over, so both
        // are added back to reach the wanted strip width. The new rectangle takes effect through
        // procMove, which therefore comes last.
        Component::EditComponent& p = panel();
        p.rectangle.width = stripWidth + p.headerWidth + Setting::Metric::scrollBarSize;
        p.rectangle.height = height;
        p.procMove();
    }

    std::vector<std::pair<int, int>> ranges;
};

struct GeometryCase {
    const char* name;
    // Text for buildScene; an empty string leaves the scene without objects.
    const char* scene;
    int stripWidth;
    // 10000 is one pixel per frame, so 20000 is two pixels per frame and 5000 is two frames per
    // pixel.
    int zoom;
    // Runs after the panel is laid out at the zoom.
    std::function<void(Component::EditComponent&)> call;
    int firstFrame;
    // The strip width in frames plus one for a partly visible frame: 1000 pixels at zoom 5000 give
    // 1000 * 10000 / 5000 + 1 = 2001.
    int visibleFrames;
    // The last frame plus half the visible frames, but not less than the visible frames. With last
    // frame 4999 and 1001 visible it is 4999 + 500 = 5499; an empty scene stays at 1001 and so has
    // nowhere to scroll.
    int frameExtent;
    // Listener calls after the call.
    int rangeCalls;
};

TEST_F(TimelineGeometryTest, FramesScrollAndZoomByTheOneRule)
{
    // The first visible frame may go up to extent minus visible frames. For the scene ending at
    // 4999 that is 5499 - 1001 = 4498, where the request for 100000 stops. A request that changes
    // nothing, as in the empty scene, must not reach the listeners, hence its 0 calls.
    const std::vector<GeometryCase> cases = {
        {"zoom 20 over 1000 pixels", "", 1000, 20, nullptr, 0, 500001, 500001, 0},
        {"one frame per pixel", "", 1000, 10000, nullptr, 0, 1001, 1001, 0},
        {"an empty scene does not scroll", "", 1000, 10000, [](auto& p) { p.setScroll(0, 500); }, 0, 1001, 1001, 0},
        {"scrolls until the last frame is in the middle", "L0: 0-4999", 1000, 10000,
         [](auto& p) { p.setScroll(0, 100000); }, 4999 + 500 - 1001, 1001, 4999 + 500, 1},
        {"a scroll inside the extent", "L0: 0-4999", 1000, 10000, [](auto& p) { p.setScroll(0, 700); }, 700, 1001,
         5499, 1},
        {"setZoom keeps the anchor's x", "L0: 0-99999", 1000, 10000,
         [](auto& p) {
             p.setScroll(0, 1000);
             p.setZoom(5000, 1300, false);
         },
         // The anchor sat 300 pixels in; at half the zoom 300 pixels are 600 frames.
         1300 - 600, 2001, 99999 + 1000, 2},
        {"setZoom with the anchor first", "L0: 0-99999", 1000, 10000, [](auto& p) { p.setZoom(20000, 4000, true); },
         // Without force the extent only grows: it keeps the wider view's.
         4000, 501, 99999 + 500, 1},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old panel goes before the scene it displays is emptied. The scene outlives the
        // cases, so last frame and view position are set back by hand; otherwise one case's scroll
        // would carry into the next.
        timeline.reset();
        scene().layers.clear();
        scene().layers.lastFrame = 0;
        scene().view.displayFrame = 0;
        scene().view.displayFrameCount = 0;
        if (*c.scene != 0) {
            buildScene(c.scene);
        }
        scene().view.zoom.setValue(c.zoom);
        makePanel();
        resize(c.stripWidth, 300);
        // Making and sizing the panel may notify too; only what the case's own call causes is to
        // be counted.
        ranges.clear();
        if (c.call) {
            c.call(panel());
        }
        EXPECT_EQ(scene().view.displayFrame, c.firstFrame);
        EXPECT_EQ(panel().getVisibleFrameCount(), c.visibleFrames);
        EXPECT_EQ(scene().view.displayFrameCount, c.visibleFrames);
        EXPECT_EQ(panel().getFrameExtent(), c.frameExtent);
        EXPECT_EQ(int(ranges.size()), c.rangeCalls);
        const Control::ScrollBarControl& bar = *panel().getHorizontalScrollBar();
        EXPECT_EQ(bar.minimum, 0);
        EXPECT_EQ(bar.maximum, c.frameExtent);
        EXPECT_EQ(bar.first, c.firstFrame);
        EXPECT_EQ(bar.step, 100);
        // The frame at the first visible frame is at x 0, the next at the zoom's pixels.
        EXPECT_EQ(panel().frameToX(c.firstFrame), 0);
        EXPECT_EQ(panel().xToFrame(0), c.firstFrame);
    }
}

TEST_F(TimelineGeometryTest, LayersScrollOverTheUsedLayersAndStopAtTheTableEnd)
{
    buildScene("L40: 0-9");
    makePanel();
    const int height = panel().getLayerHeight();
    // Leaves exactly ten rows of height between the ruler and the horizontal scroll bar. The
    // visible count is then 11, because one extra row is counted as for frames.
    resize(600, panel().rulerHeight + Setting::Metric::scrollBarSize + 10 * height);
    const int visible = panel().getVisibleLayerCount();
    EXPECT_EQ(visible, 11);
    EXPECT_EQ(panel().getLayerExtent(), visible / 2 + 40);
    panel().setScroll(1000, 0);
    // The extent is 11 / 2 + 40 = 45 rows, so the request for 1000 ends at 45 - 11 = 34 and the
    // bar covers 34 to 45.
    EXPECT_EQ(scene().view.displayLayer, visible / 2 + 40 - visible);
    const Control::ScrollBarControl& bar = *panel().getVerticalScrollBar();
    EXPECT_EQ(bar.first, scene().view.displayLayer);
    EXPECT_EQ(bar.last, scene().view.displayLayer + visible);

    // A layer at the model's bound: the rows stop at 10000, painting raises nothing.
    buildScene("L9999: 0-9");
    panel().updateExtent();
    // Half a view past layer 9999 would be 9999 + 5 = 10004 rows; the extent is cut to the limit
    // instead.
    EXPECT_EQ(panel().getLayerExtent(), Component::Timeline::kMaxLayerRows);
    panel().setScroll(20000, 0);
    EXPECT_EQ(scene().view.displayLayer, Component::Timeline::kMaxLayerRows - visible);
    EXPECT_NO_THROW(paintAndGrab());
    // Painting can add default layer entries, so the count is checked afterwards: it must not have
    // grown past the limit.
    EXPECT_EQ(scene().layers.getLayerCount(), Component::Timeline::kMaxLayerRows);
}

TEST_F(TimelineGeometryTest, AutoScrollMovesByTheRatioOfTheDistanceOutside)
{
    buildScene("L0: 0-99999");
    makePanel();
    resize(1000, 300);
    // getAutoScrollFrame only returns the frame to scroll to. The view stays at 5000, which is why
    // the next four results all start from it.
    panel().setScroll(0, 5000);
    // "DragAutoScrollRatio" 50: half the frames the pointer lies outside.
    EXPECT_EQ(panel().getAutoScrollFrame(-100), 5000 - 50);
    // Half of one frame still moves by a whole frame, so a pointer just outside the strip does
    // scroll.
    EXPECT_EQ(panel().getAutoScrollFrame(-1), 5000 - 1);
    EXPECT_EQ(panel().getAutoScrollFrame(500), 5000);
    EXPECT_EQ(panel().getAutoScrollFrame(1100), 5000 + 50);
    panel().setScroll(0, 0);
    EXPECT_EQ(panel().getAutoScrollFrame(-100000), 0);
    panel().setScroll(0, 1000000);
    // The largest first frame, here 100499 - 1001 = 99498. The result is held between 0 and this
    // value, however far out the pointer is.
    const int last = panel().getFrameExtent() - panel().getVisibleFrameCount();
    EXPECT_EQ(panel().getAutoScrollFrame(1000 + 100000), last);
}

TEST_F(TimelineGeometryTest, LayerHeightStepsWalkTheAscendingMenu)
{
    makePanel();
    const auto& menu = panel().getLayerHeightMenu();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].height, 22);
    EXPECT_EQ(menu[1].height, 30);
    EXPECT_EQ(menu[2].height, 44);
    struct Step {
        int from;
        int steps;
        int to;
    };
    // A height between two entries steps to the neighbour in the asked direction: 26 goes up to 30
    // or down to 22. Steps past either end stay on the end entry, as 22 with -5 does.
    for (const Step& s : std::vector<Step>{{30, 1, 44}, {30, -1, 22}, {44, 1, 44}, {22, -5, 22}, {26, 1, 30},
                                           {26, -1, 22}, {40, 1, 44}, {40, 2, 44}}) {
        panel().setLayerHeight(s.from);
        ASSERT_EQ(panel().getLayerHeight(), s.from);
        panel().stepLayerHeight(s.steps);
        EXPECT_EQ(panel().getLayerHeight(), s.to) << s.from << " " << s.steps;
    }
    // Heights off the menu are kept, as 26 and 40 were above, but only between the smallest and
    // the largest entry.
    panel().setLayerHeight(1);
    EXPECT_EQ(panel().getLayerHeight(), 22);
    panel().setLayerHeight(100);
    EXPECT_EQ(panel().getLayerHeight(), 44);
    // The default height is stored as 0.
    panel().setLayerHeight(30);
    EXPECT_EQ(scene().view.displayLayerHeight, 0);
    panel().setLayerHeight(44);
    EXPECT_EQ(scene().view.displayLayerHeight, 44);
}

TEST_F(TimelineGeometryTest, TheLayerHeightMenuEndsAtTheFirstBadEntry)
{
    using Menu = std::vector<std::string>;
    struct MenuCase {
        Menu values;
        std::size_t entries;
    };
    // An entry is a label, one comma and a positive number. Parsing stops at the first entry that
    // breaks this, so the valid "特大,60" behind "大44" is dropped too, and a bad first entry gives
    // an empty menu.
    for (const MenuCase& c : std::vector<MenuCase>{{{"小,22", "中,30", "大,44"}, 3},
                                                   {{"小,22", "中,30", "大44", "特大,60"}, 2},
                                                   {{"小,22", "中,3,0"}, 1},
                                                   {{"小,x"}, 0},
                                                   {{"小,0", "中,30"}, 0},
                                                   {{}, 0}}) {
        const auto menu = Component::EditComponent::parseLayerHeightMenu(c.values);
        EXPECT_EQ(menu.size(), c.entries);
    }
    const auto menu = Component::EditComponent::parseLayerHeightMenu({"小,22"});
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, L"小");
}

TEST_F(TimelineGeometryTest, ASelectedRangeWithOneEndMissingTakesTheOtherFromTheRangeOrTheScene)
{
    buildScene("L0: 0-99");
    makePanel();
    std::vector<std::pair<int, int>> told;
    events().selectRangeListeners.subscribe(this, [&told](int a, int b) { told.emplace_back(a, b); });
    auto& view = scene().view;
    // No range exists yet, so the missing end becomes the scene's last frame, 99.
    panel().setSelectFrameRange(10, -1);
    EXPECT_EQ(std::pair(view.selectedFrameStart, view.selectedFrameEnd), std::pair(10, 99));
    panel().setSelectFrameRange(-1, 50);
    EXPECT_EQ(std::pair(view.selectedFrameStart, view.selectedFrameEnd), std::pair(10, 50));
    // The start kept from the range would be 10, which lies after 5, so the scene's first frame is
    // taken instead.
    panel().setSelectFrameRange(-1, 5);
    EXPECT_EQ(std::pair(view.selectedFrameStart, view.selectedFrameEnd), std::pair(0, 5));
    // Same range again: the listener must not hear of it, which is why told has six entries for
    // seven calls.
    panel().setSelectFrameRange(-1, 5);
    panel().setSelectFrameRange(-1, -1);
    EXPECT_EQ(std::pair(view.selectedFrameStart, view.selectedFrameEnd), std::pair(-1, -1));
    // The missing end is filled with 99 first and the two are then put in order, giving 99 to 150.
    // A range may thus reach beyond the last frame.
    panel().setSelectFrameRange(150, -1);
    EXPECT_EQ(std::pair(view.selectedFrameStart, view.selectedFrameEnd), std::pair(99, 150));
    panel().setSelectFrameRange(70, 30);
    EXPECT_EQ(std::pair(view.selectedFrameStart, view.selectedFrameEnd), std::pair(30, 70));
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{10, 99}, {10, 50}, {0, 5}, {-1, -1}, {99, 150}, {30, 70}}));
}

TEST_F(TimelineGeometryTest, ACursorMoveOutsideTheViewCentresIt)
{
    buildScene("L0: 0-99999");
    makePanel();
    resize(1000, 300);
    edit().setCursorFrame(50000);
    // 1001 / 2 is 500, so the view starts at 49500 and shows frames up to 50500. The move to 50100
    // below stays inside and must not scroll.
    EXPECT_EQ(scene().view.displayFrame, 50000 - 1001 / 2);
    edit().setCursorFrame(50100);
    EXPECT_EQ(scene().view.displayFrame, 50000 - 1001 / 2);
}

TEST_F(TimelineGeometryTest, PlaybackPastTheViewMakesTheFrameTheFirstVisible)
{
    buildScene("L0: 0-99999");
    makePanel();
    resize(1000, 300);
    events().frameRenderedListeners.call(3, 40000);
    EXPECT_EQ(scene().view.displayFrame, 40000);
    // Frame 80000 lies outside the view as well; only the first argument differs in kind from the
    // call above, and with 1 the view does not follow.
    events().frameRenderedListeners.call(1, 80000);
    EXPECT_EQ(scene().view.displayFrame, 40000);
}

}  // namespace
}  // namespace TimelineTest
