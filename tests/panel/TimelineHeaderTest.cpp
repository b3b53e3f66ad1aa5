/*
 * Drives the timeline's layer header column with mouse events and direct calls, and checks the
 * layer states, the object layers, the selection and the tooltip that result. All tests start from
 * the same four occupied layers. Those that change the layer order or contents take a text dump of
 * the scene first and compare it after undo, so that a leftover in any dumped field shows up as a
 * difference.
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "window/ToolTips.h"

namespace TimelineTest {
namespace {

class TimelineHeaderTest : public TimelineFixture {
protected:
    TimelineHeaderTest()
    {
        buildScene("L0: 0-9 | L1: 10-19 | L2: 20-29 | L3: 30-39 | L3: 50-59");
        makePanel();
    }

    // Ten pixels inside the column's left border; the row under the pointer comes from y alone.
    int headerX() { return header().fullRect.x + 10; }
    bool hidden(std::int32_t layer) { return scene().layers.getEntry(layer).layer->hide; }
    // Every layer entry with its state and objects, as "index[name,h,l]: layer:start-end ...";
    // trailing default entries without objects are the painting's and left out.
    std::string dump()
    {
        std::string text;
        const auto& layers = scene().layers;
        std::int32_t count = layers.getLayerCount();
        while (count > 0 && layers.getEntry(count - 1).objects.empty() &&
               !layers.getEntry(count - 1).layer->isChanged()) {
            --count;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            const auto& entry = layers.getEntry(i);
            text += std::to_string(i) + "[" + std::to_string(entry.layer->index) + "," +
                    std::string(entry.layer->name.begin(), entry.layer->name.end()) + "," +
                    (entry.layer->hide ? "h" : "") + (entry.layer->lock ? "l" : "") + "]:";
            for (const auto& object : entry.objects) {
                text += " " + std::to_string(object->layer) + ":" + std::to_string(object->frame.start) + "-" +
                        std::to_string(object->frame.end);
            }
            text += "\n";
        }
        return text;
    }
};

TEST_F(TimelineHeaderTest, AClickMakesTheLayerCurrentAndTogglesIt)
{
    // Starts hidden so that the click has to show it; layer 4 starts shown and is hidden, which
    // covers both directions. Layer 4 holds no objects and still reacts.
    scene().layers.ensureLayer(2).layer->hide = true;
    click(headerX(), rowY(2));
    EXPECT_EQ(scene().view.cursorLayer, 2);
    EXPECT_FALSE(hidden(2));
    click(headerX(), rowY(4));
    EXPECT_EQ(scene().view.cursorLayer, 4);
    EXPECT_TRUE(hidden(4));
}

TEST_F(TimelineHeaderTest, ADoubleClickLeavesOnlyThatLayerShownAndTheNextShowsAll)
{
    doubleClick(headerX(), rowY(1));
    for (std::int32_t layer = 0; layer < scene().layers.getLayerCount(); ++layer) {
        EXPECT_EQ(hidden(layer), layer != 1) << layer;
    }
    doubleClick(headerX() + 2, rowY(1));
    for (std::int32_t layer = 0; layer < scene().layers.getLayerCount(); ++layer) {
        EXPECT_FALSE(hidden(layer)) << layer;
    }
}

TEST_F(TimelineHeaderTest, DraggingALayerIsOneUndoStepAndRenumbersItsObjects)
{
    const std::string before = dump();
    // The pointer passes row 2 on its way to row 1, so the layer changes place more than once
    // during one drag. All of it must end up in a single undo step.
    press(headerX(), rowY(3));
    mouse(QEvent::MouseMove, headerX(), rowY(2));
    mouse(QEvent::MouseMove, headerX(), rowY(1));
    release(headerX(), rowY(1));
    // Layer 3 brings both its objects to layer 1, and the former layers 1 and 2 each move down by
    // one: the object at 10-19 is now on 2, the one at 20-29 on 3.
    EXPECT_EQ(objectAt(1, 35)->layer, 1);
    EXPECT_EQ(objectAt(1, 55)->layer, 1);
    EXPECT_EQ(objectAt(2, 15)->layer, 2);
    EXPECT_EQ(objectAt(3, 25)->layer, 3);
    EXPECT_EQ(scene().layers.getEntry(1).layer->index, 1);
    EXPECT_TRUE(undo().canUndo());
    undo().undo();
    EXPECT_EQ(dump(), before);
    // Nothing may be left after one undo; a step per mouse move would leave another here.
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(TimelineHeaderTest, InsertAndDeleteUndoToTheSameScene)
{
    const std::string before = dump();
    // Inserting at 0 pushes every object down by one layer and leaves the new first layer empty.
    header().insertLayer(0);
    EXPECT_EQ(objectAt(1, 5)->layer, 1);
    EXPECT_EQ(objectAt(4, 35)->layer, 4);
    EXPECT_TRUE(scene().layers.getEntry(0).objects.empty());
    undo().undo();
    EXPECT_EQ(dump(), before);

    // Deleting takes both objects of layer 3 with it, and undo has to bring back the objects as
    // well as the layer.
    header().deleteLayer(3);
    EXPECT_EQ(objectAt(3, 35), nullptr);
    EXPECT_EQ(objectAt(3, 55), nullptr);
    undo().undo();
    EXPECT_EQ(dump(), before);
}

TEST_F(TimelineHeaderTest, RenamingToEmptyBringsBackTheDefaultNameAndTheSameNameLeavesNoStep)
{
    header().applyLayerName(2, L"BG");
    EXPECT_EQ(edit().getLayerName(2), L"BG");
    header().applyLayerName(2, L"");
    // The default name counts from one, so layer 2 is "Layer3".
    EXPECT_EQ(edit().getLayerName(2), L"Layer3");
    undo().undo();
    EXPECT_EQ(edit().getLayerName(2), L"BG");
    undo().undo();
    EXPECT_FALSE(undo().canUndo());
    // The layer already has its default name, so an empty name changes nothing and must not create
    // an undo step.
    header().applyLayerName(2, L"");
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(TimelineHeaderTest, CtrlOnAnEmptyLayerSelectsNothingAndHoldsNoKey)
{
    // Row 6 holds no objects. With nothing selected there is no working set for a Ctrl release to
    // end, so no control may be waiting for that key.
    press(headerX(), rowY(6), Qt::ControlModifier);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(cursor().getHoldKeyTarget(), nullptr);
    mouse(QEvent::MouseMove, headerX(), rowY(3), Qt::ControlModifier);
    // Reaching row 3 selects everything on that layer; the entries read layer:start frame. The
    // selection outlasts the mouse button and ends with the Ctrl key.
    EXPECT_EQ(selected(), (std::vector<std::string>{"3:30", "3:50"}));
    release(headerX(), rowY(3), Qt::ControlModifier);
    EXPECT_EQ(selected().size(), 2u);
    releaseControl();
    EXPECT_TRUE(selected().empty());
    // A Ctrl drag moves no layer.
    EXPECT_EQ(objectAt(3, 35)->layer, 3);
}

TEST_F(TimelineHeaderTest, TheWheelAtTheTopKeepsTheFirstRow)
{
    buildScene("L40: 0-9");
    // The scene was replaced after the panel was made, so the scroll range is computed again; the
    // downward wheel step needs rows to scroll to.
    panel().updateExtent();
    header().onMouseWheel(0, 0, 120);
    EXPECT_EQ(scene().view.displayLayer, 0);
    header().onMouseWheel(0, 0, -120);
    EXPECT_EQ(scene().view.displayLayer, 1);
}

TEST_F(TimelineHeaderTest, TheTooltipShowsOffsetsVolumeAndPanWithOneDecimalUntilTheNextMove)
{
    auto& layer = *scene().layers.ensureLayer(1).layer;
    layer.x = 12;
    layer.y = -3;
    layer.volume = 1.0f;
    layer.balance = 0.0f;
    // onMouseHover takes no position; the move before it tells the header which layer the tip is
    // for.
    move(headerX(), rowY(1));
    header().onMouseHover();
    EXPECT_EQ(Window::ToolTips::getText(), L"Layer2\nX: 12  Y: -3\n音量: 1.0  左右: 0.0");
    // Below the pointer, gone with its next move: no tip stays beside the column over the rows.
    EXPECT_EQ(Window::ToolTips::getDuration(), -1);
    move(headerX(), rowY(1) + 1);
    EXPECT_FALSE(Window::ToolTips::isShown());
}

}  // namespace
}  // namespace TimelineTest
