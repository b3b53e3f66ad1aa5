/*
 * Checks how clicks and drags on the ruler and the strip move the cursor frame and the cursor
 * layer, and what the listeners hear of it. The fixture records the announcements in two lists, so
 * the tests compare both the final position and the exact sequence of changes. The ruler sets the
 * frame alone, while an empty cell sets frame and layer; a value that stays the same is not
 * announced.
 */
#include "TimelineFixture.h"

#include <vector>

namespace TimelineTest {
namespace {

class TimelineCursorTest : public TimelineFixture {
protected:
    TimelineCursorTest()
    {
        buildScene("L0: 0-89 @30 | L1: 0-89");
        // Set directly, before the listeners are in place, so that a test can tell a kept layer
        // from one reset to 0.
        scene().view.cursorLayer = 4;
        // Subscribed before makePanel, so an announcement made while the panel is built would show
        // up in the lists too.
        events().cursorFrameListeners.subscribe(this, [this](int frame) { framesHeard.push_back(frame); });
        events().currentLayerListeners.subscribe(this, [this](int layer) { layersHeard.push_back(layer); });
        makePanel();
    }
    // The callbacks write into this fixture, so they are removed by the same key before it goes
    // away.
    ~TimelineCursorTest() override { events().removeListeners(this); }

    std::vector<int> framesHeard;
    std::vector<int> layersHeard;
};

TEST_F(TimelineCursorTest, ARulerClickMovesTheCursorFrameAndKeepsTheCursorLayer)
{
    ASSERT_GT(ruler().fullRect.width, 0);
    // With a shared left edge, stripX gives the right column for ruler clicks as well.
    EXPECT_EQ(ruler().fullRect.x, strip().fullRect.x);
    click(stripX(40), rulerY());
    EXPECT_EQ(scene().view.cursorFrame, 40);
    EXPECT_EQ(scene().view.cursorLayer, 4);
    EXPECT_EQ(framesHeard, std::vector<int>{40});
    EXPECT_TRUE(layersHeard.empty());
}

TEST_F(TimelineCursorTest, ARulerDragFollowsThePointerAndAnnouncesEachNewFrame)
{
    press(stripX(10), rulerY());
    mouse(QEvent::MouseMove, stripX(30), rulerY());
    // Same column, one pixel lower: the frame stays 30 and must not be announced again.
    mouse(QEvent::MouseMove, stripX(30) + 0, rulerY() + 1);
    // The pointer is now well below the press position, yet the drag goes on setting the frame.
    mouse(QEvent::MouseMove, stripX(50), rulerY() + 40);
    release(stripX(50), rulerY() + 40);
    EXPECT_EQ(scene().view.cursorFrame, 50);
    // The drag below the ruler still leaves the cursor layer.
    EXPECT_EQ(scene().view.cursorLayer, 4);
    EXPECT_EQ(framesHeard, (std::vector<int>{10, 30, 50}));
}

TEST_F(TimelineCursorTest, AClickOnAnEmptyCellMovesTheCursorFrameAndLayer)
{
    click(stripX(60), rowY(4));
    EXPECT_EQ(scene().view.cursorFrame, 60);
    EXPECT_EQ(scene().view.cursorLayer, 4);
    click(stripX(60), rowY(3));
    EXPECT_EQ(scene().view.cursorLayer, 3);
    // The first click hit layer 4, where the cursor already was, so just the move to 3 is heard.
    EXPECT_EQ(layersHeard, std::vector<int>{3});
}

TEST_F(TimelineCursorTest, TheCursorStopsAtTheSceneEnd)
{
    // The objects end at frame 89, so a click at 200 lies past the scene's end.
    click(stripX(200), rulerY());
    EXPECT_EQ(scene().view.cursorFrame, scene().layers.lastFrame);
}

TEST_F(TimelineCursorTest, ADoubleClickInTheRulerClearsTheFrameRangeUnlessShiftIsHeld)
{
    std::vector<std::pair<int, int>> ranges;
    events().selectRangeListeners.subscribe(this, [&ranges](int a, int b) { ranges.emplace_back(a, b); });
    scene().view.selectedFrameStart = 10;
    scene().view.selectedFrameEnd = 20;
    // A double click arrives as press, release, double click, release; click() supplies the first
    // two.
    click(stripX(40), rulerY(), Qt::ShiftModifier);
    mouse(QEvent::MouseButtonDblClick, stripX(40), rulerY(), Qt::ShiftModifier);
    release(stripX(40), rulerY(), Qt::ShiftModifier);
    // Shift extends the range from the selection base instead.
    EXPECT_EQ(scene().view.selectedFrameStart, 0);
    EXPECT_EQ(scene().view.selectedFrameEnd, 40);
    click(stripX(40), rulerY());
    mouse(QEvent::MouseButtonDblClick, stripX(40), rulerY());
    release(stripX(40), rulerY());
    // -1 in both fields means that there is no range, and the listeners are told the same pair.
    EXPECT_EQ(scene().view.selectedFrameStart, -1);
    EXPECT_EQ(scene().view.selectedFrameEnd, -1);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back(), (std::pair{-1, -1}));
}

TEST_F(TimelineCursorTest, TheEditServiceClampsTheCursorLayerAndTellsOnlyChanges)
{
    // The fixture has already put the cursor on layer 4, so this is no change: it returns false
    // and nothing is heard. The other two calls are clamped to 0 and to the last layer, and the
    // clamped values are announced.
    EXPECT_FALSE(edit().setCursorLayer(4));
    EXPECT_TRUE(edit().setCursorLayer(-3));
    EXPECT_EQ(scene().view.cursorLayer, 0);
    const int last = scene().layers.getLayerCount() - 1;
    EXPECT_TRUE(edit().setCursorLayer(last + 50));
    EXPECT_EQ(scene().view.cursorLayer, last);
    EXPECT_EQ(layersHeard, (std::vector<int>{0, last}));
}

}  // namespace
}  // namespace TimelineTest
