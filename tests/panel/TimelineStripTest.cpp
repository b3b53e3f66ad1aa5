/*
 * Tests the strip that holds the object bars: hit testing, pointer shape, focus, and the ways to
 * select by click, Ctrl, band and command. The tests share one scene with a locked layer, touching
 * bars and section points, at a scale where pixel and frame numbers coincide. Mouse events go
 * through the panel, and the checks read the selection, the focus object and the number of
 * notifications. A plain press selects only until the button is released, while a selection made
 * with Ctrl lasts until that key is released.
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "project/Group.h"

namespace TimelineTest {
namespace {

using Zone = Component::EditLayerObjectControl::Zone;

class TimelineStripTest : public TimelineFixture {
protected:
    TimelineStripTest()
    {
        // One pixel per frame from frame 0; rows of the default height.
        buildScene("L0: 100-199 @150 | L1: 300-300 | L2: 400-409 | L3: 500-599 @550 | L4: 600-699 @604 | "
                   "L5: 100-149 | L5: 150-199 | L5: 250-299");
        // Layer 3 is the locked row throughout: its object can be hit and focused, but has no
        // edges or points to grab and stays out of selections.
        scene().layers.ensureLayer(3).layer->lock = true;
        events().selectionListeners.subscribe(this, [this] { ++selectionCalls; });
        events().focusObjectListeners.subscribe(this, [this](const std::shared_ptr<Edit::Object>&) { ++focusCalls; });
        makePanel();
    }
    // Both listeners count into members of this class, so they are removed before those members
    // go.
    ~TimelineStripTest() override { events().removeListeners(this); }

    // rowY includes the strip's own offset, while findObjectAt expects a y measured from the
    // strip's top.
    int y(std::int32_t layer) { return rowY(layer) - strip().fullRect.y; }

    int selectionCalls = 0;
    int focusCalls = 0;
};

TEST_F(TimelineStripTest, HitTestingFindsObjectsEdgesAndPointsWithinEightPixels)
{
    struct HitCase {
        const char* name;
        int x;
        int layer;
        // -1: no object.
        int objectStart;
        Zone zone;
        // Index of the section point that was hit, 1 for the first one after the start; -1 for
        // other zones.
        int point;
    };
    // A bar covers its start up to the pixel after its last frame, so 100-199 ends at 200. The
    // reach is 8 pixels before the start but 7 after the end: 92 and 207 hit, 91 and 208 miss. The
    // nearest target wins: at 603 the point at 604 beats the start at 600, at 601 it is the other
    // way round. On bar 400-409, pixel 405 is 5 from both edges and the end is taken.
    const std::vector<HitCase> cases = {
        {"8 pixels before the start", 92, 0, 100, Zone::StartEdge, -1},
        {"9 pixels before the start", 91, 0, -1, Zone::Body, -1},
        {"7 pixels after the end", 207, 0, 100, Zone::EndEdge, -1},
        {"8 pixels after the end", 208, 0, -1, Zone::Body, -1},
        {"on the start edge", 104, 0, 100, Zone::StartEdge, -1},
        {"the body", 120, 0, 100, Zone::Body, -1},
        {"on the point", 150, 0, 100, Zone::Point, 1},
        {"7 pixels after the point", 157, 0, 100, Zone::Point, 1},
        {"7 pixels before the point", 143, 0, 100, Zone::Point, 1},
        {"9 pixels after the point", 159, 0, 100, Zone::Body, -1},
        {"a one-frame bar's first pixel", 300, 1, 300, Zone::StartEdge, -1},
        {"a one-frame bar's right edge", 301, 1, 300, Zone::EndEdge, -1},
        {"the end-edge tie", 405, 2, 400, Zone::EndEdge, -1},
        {"a locked start edge", 500, 3, 500, Zone::Body, -1},
        {"a locked point", 550, 3, 500, Zone::Body, -1},
        {"a point nearer than the start edge", 603, 4, 600, Zone::Point, 1},
        {"the start edge nearer than a point", 601, 4, 600, Zone::StartEdge, -1},
        {"between two touching bars", 150, 5, 150, Zone::StartEdge, -1},
        {"an empty row", 120, 6, -1, Zone::Body, -1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = strip().findObjectAt(c.x, y(c.layer));
        if (c.objectStart < 0) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->frame.start, c.objectStart);
        EXPECT_EQ(object->layer, c.layer);
        const auto hit = strip().hitTestObject(*object, c.x);
        EXPECT_EQ(hit.zone, c.zone);
        EXPECT_EQ(hit.point, c.point);
    }
}

TEST_F(TimelineStripTest, EdgesShowTheResizeShapeUnlessCtrlIsHeld)
{
    const int ox = strip().fullRect.x;
    move(ox + 104, rowY(0));
    EXPECT_EQ(cursor().getAppliedCursor(), Window::CursorShape::SizeWE);
    move(ox + 120, rowY(0));
    EXPECT_EQ(cursor().getAppliedCursor(), Window::CursorShape::Arrow);
    move(ox + 103, rowY(0), Qt::ControlModifier);
    EXPECT_EQ(cursor().getAppliedCursor(), Window::CursorShape::Arrow);
    // Ctrl changes only the pointer's shape; the hover still knows the edge under it.
    EXPECT_EQ(strip().hover.zone, Zone::StartEdge);
}

TEST_F(TimelineStripTest, AClickFocusesTheObjectAndEndsWithAnEmptySelection)
{
    // The press alone already selects and focuses; the release takes back only the selection.
    press(stripX(120), rowY(0));
    EXPECT_EQ(selected(), std::vector<std::string>{"0:100"});
    EXPECT_EQ(scene().view.focusObject, objectAt(0, 120));
    release(stripX(120), rowY(0));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(scene().view.focusObject, objectAt(0, 120));
    // One call for the selection made by the press and one for its clearing on release. The focus
    // changed once, so its listener is called once.
    EXPECT_EQ(selectionCalls, 2);
    EXPECT_EQ(focusCalls, 1);
    // A double click on the focus object empties the focus.
    doubleClick(stripX(125), rowY(0));
    EXPECT_EQ(scene().view.focusObject, nullptr);
}

TEST_F(TimelineStripTest, CtrlClicksBuildAWorkingSetThatEndsWithTheCtrlRelease)
{
    // Each click adds its object without dropping the earlier one, and the set survives the
    // release of the mouse button.
    click(stripX(120), rowY(0), Qt::ControlModifier);
    click(stripX(260), rowY(5), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<std::string>{"0:100", "5:250"}));
    // A Ctrl+click on a selected object without moving takes it out on release.
    click(stripX(120), rowY(0), Qt::ControlModifier);
    EXPECT_EQ(selected(), std::vector<std::string>{"5:250"});
    releaseControl();
    EXPECT_TRUE(selected().empty());
}

TEST_F(TimelineStripTest, ALockedObjectMayTakeTheFocusButIsNeverSelected)
{
    press(stripX(520), rowY(3));
    // The press focuses the locked object without selecting it, so this holds during the press and
    // not just after it.
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(scene().view.focusObject, objectAt(3, 520));
    release(stripX(520), rowY(3));
    EXPECT_TRUE(selected().empty());
}

TEST_F(TimelineStripTest, WithoutSingleClickFocusOnlyADoubleClickFocuses)
{
    // With the setting off, a single click leaves the focus alone and the double click sets it
    // instead.
    edit().settings.singleClickFocusLayerObject = 0;
    click(stripX(120), rowY(0));
    EXPECT_EQ(scene().view.focusObject, nullptr);
    doubleClick(stripX(125), rowY(0));
    EXPECT_EQ(scene().view.focusObject, objectAt(0, 120));
}

TEST_F(TimelineStripTest, AnEdgePressSelectsTheTouchingNeighbour)
{
    // Frame 150 is where 100-149 ends and 150-199 starts. The press hits the later bar's start
    // edge, and the earlier bar joins because its end lies on the same boundary.
    press(stripX(150), rowY(5));
    EXPECT_EQ(strip().getDragMode(), Component::EditLayerObjectControl::DragMode::Edge);
    EXPECT_EQ(selected(), (std::vector<std::string>{"5:100", "5:150"}));
    release(stripX(150), rowY(5));
    EXPECT_TRUE(selected().empty());
    // With the setting off the same press takes only the bar that was hit.
    edit().settings.moveStartEndWithRelatedObject = 0;
    press(stripX(150), rowY(5));
    EXPECT_EQ(selected(), std::vector<std::string>{"5:150"});
    release(stripX(150), rowY(5));
}

TEST_F(TimelineStripTest, TheBandOnlyAddsAndLastsWhileCtrlIsHeld)
{
    const int top = rowY(0) - 10;
    // Frame 90 is 10 pixels before the first bar, beyond the 8-pixel reach of its start edge, so
    // the press lands on empty space and starts a band.
    press(stripX(90), top, Qt::ControlModifier);
    mouse(QEvent::MouseMove, stripX(260), rowY(5), Qt::ControlModifier);
    const auto wide = selected();
    // Rows 0 to 5, frames 90 to 260: everything there but the locked row and the far bars.
    EXPECT_EQ(wide, (std::vector<std::string>{"0:100", "5:100", "5:150", "5:250"}));
    // Shrinking keeps what the band took.
    mouse(QEvent::MouseMove, stripX(95), rowY(0), Qt::ControlModifier);
    EXPECT_EQ(selected(), wide);
    // Releasing the button ends the band but not the selection; Ctrl is still down.
    release(stripX(95), rowY(0), Qt::ControlModifier);
    EXPECT_EQ(selected(), wide);
    releaseControl();
    EXPECT_TRUE(selected().empty());
}

TEST_F(TimelineStripTest, TheSelectCommandsAddByTheCursorFrame)
{
    scene().view.cursorFrame = 150;
    strip().selectObjectsAtCursor();
    // Both bars contain frame 150. The bar 100-149 on layer 5 ends one frame earlier and joins
    // with the next command.
    EXPECT_EQ(selected(), (std::vector<std::string>{"0:100", "5:150"}));
    strip().selectObjectsBeforeCursor();
    EXPECT_EQ(selected(), (std::vector<std::string>{"0:100", "5:100", "5:150"}));
    strip().selectObjectsAfterCursor();
    // Adds the bars behind the cursor to those already selected. Layer 3's object at 500 is
    // missing because its layer is locked.
    EXPECT_EQ(selected(), (std::vector<std::string>{"0:100", "1:300", "2:400", "4:600", "5:100", "5:150", "5:250"}));
    // The strip now waits for the Ctrl release, since that is what ends a selection made by a
    // command too.
    EXPECT_EQ(cursor().getHoldKeyTarget(), &strip());
    edit().clearSelection(false);
    strip().selectAllObjects();
    // The scene has eight objects and one of them is on the locked layer.
    EXPECT_EQ(selected().size(), 7u);
}

TEST_F(TimelineStripTest, SelectingAllOnLockedLayersSelectsNothingAndSaysNothing)
{
    for (std::int32_t layer = 0; layer < scene().layers.getLayerCount(); ++layer) {
        scene().layers.ensureLayer(layer).layer->lock = true;
    }
    strip().selectAllObjects();
    EXPECT_TRUE(selected().empty());
    // A command that selects nothing must neither notify the listeners nor make the strip wait for
    // a key release.
    EXPECT_EQ(selectionCalls, 0);
    EXPECT_EQ(cursor().getHoldKeyTarget(), nullptr);
}

}  // namespace
}  // namespace TimelineTest
