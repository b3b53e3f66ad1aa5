/*
 * Drives the timeline strip with simulated mouse and key events, then checks where objects, edges
 * and points end up and how many undo steps remain. Scenes are written as text such as "L2:
 * 300-399 @350", giving layer, inclusive frame range and point. A test builds its scene first,
 * then the panel, and looks its objects up by layer and frame before or after the gesture. Two
 * derived fixtures add remapped shortcuts and inputs that record range events. Snapping and
 * following neighbours are on after the settings reset, so expected frames include their effect
 * unless a test turns them off.
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "core/LogCapture.h"
#include "effect/EffectBase.h"
#include "effect/EffectEvent.h"
#include "project/Group.h"
#include "project/UpdateSection.h"
#include "window/Shortcut.h"

namespace TimelineTest {
namespace {

// What a recording input heard of its object's range.
struct Heard {
    // Kind 4 goes with a dragged start edge and kind 5 with a dragged end edge, as the edge tests
    // below expect.
    std::int32_t kind;
    const Edit::Object* object;
    // For an edge drag this is the edge's frame at the press, not where the drag left it: an end
    // dragged from 49 to 59 is heard as 49.
    std::int32_t frame;
    const Edit::UpdateSection* scope;
    // Taken while the event runs, because the test looks at it after the drag is over.
    bool locked;
};

// An input effect that appends what it is told to a vector owned by the test. Recorders on several
// objects share that vector, so its order is the order in which the objects were told.
class RecordingInput : public Effect::EffectBase {
public:
    explicit RecordingInput(std::vector<Heard>& heard)
        : EffectBase(L"記録入力", Effect::EffectKind::Input, Effect::EffectMedia::Video), heard(heard)
    {
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<RecordingInput>(heard); }
    bool onEffectEvent(Effect::EffectEvent& event) override
    {
        // The scope is tested for null before its lock depth is read; an event without a scope
        // counts as not locked.
        heard.push_back({event.kind, event.object, event.argument.integer, event.scope,
                         event.scope != nullptr && event.scope->getLockDepth() > 0});
        return true;
    }
    std::vector<Heard>& heard;
};

class TimelineDragTest : public TimelineFixture {
protected:
    // The edit service reads its settings before the fixture empties the store, and writes them
    // back when it goes: both ends start from and leave the defaults.
    TimelineDragTest() { edit().settings.reset(); }
    ~TimelineDragTest() override { edit().settings.reset(); }

    // Drags with the left button from one strip point to another, through the dispatcher.
    void drag(int fromX, int fromY, int toX, int toY, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // One move goes straight to the target and the release repeats that point, so the whole
        // travel arrives as a single pointer step.
        press(fromX, fromY, modifiers);
        move(toX, toY, modifiers);
        release(toX, toY, modifiers);
    }
    std::size_t steps() { return scene().undoHistory.steps.size() - scene().undoHistory.position; }
    // "layer:start-end" and the points as absolute frames.
    std::string where(const std::shared_ptr<Edit::Object>& object)
    {
        // Offsets are counted from the object's start, so the start is added: start 219 with
        // offsets 1 and 61 reads "0:219-299 @220 @280". A start that moved without its offsets
        // being rewritten would show up here as shifted points.
        std::string text = std::to_string(object->layer) + ":" + std::to_string(object->frame.start) + "-" +
                           std::to_string(object->frame.end);
        for (const std::int32_t offset : object->frame.sectionOffsets) {
            text += " @" + std::to_string(object->frame.start + offset);
        }
        return text;
    }
    void pressKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        key(QEvent::KeyPress, qtKey, modifiers);
        key(QEvent::KeyRelease, qtKey, modifiers);
    }
};

TEST_F(TimelineDragTest, AMoveIsOneUndoStepAndADragBackLeavesNone)
{
    buildScene("L0: 100-149");
    makePanel();
    const auto object = objectAt(0, 100);
    // The travel counts, not the position: 120 to 150 is 30 frames, so a start of 100 becomes 130,
    // and two rows down gives layer 2.
    drag(stripX(120), rowY(0), stripX(150), rowY(2));
    EXPECT_EQ(where(object), "2:130-179");
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(selected().empty());
    undo().undo();
    EXPECT_EQ(where(object), "0:100-149");
    EXPECT_EQ(objectAt(0, 100), object) << "the layer's list is refiled";

    // The undone move still waits as a redo step. The pointer goes out by 50 frames and one row
    // and returns, so nothing has changed and no new step may replace the waiting one.
    press(stripX(120), rowY(0));
    move(stripX(170), rowY(1));
    move(stripX(120), rowY(0));
    release(stripX(120), rowY(0));
    EXPECT_EQ(where(object), "0:100-149");
    EXPECT_FALSE(undo().canUndo()) << "the way back leaves no step";
    EXPECT_TRUE(undo().canRedo()) << "and keeps the redo step";
}

TEST_F(TimelineDragTest, DraggingIntoTheLastRowScrollsTheLayersAndAboveTheStripBack)
{
    // An object far down gives the view room to scroll.
    buildScene("L0: 100-149 | L40: 0-9");
    makePanel();
    const auto object = objectAt(0, 100);
    const int visible = panel().getVisibleLayerCount();
    ASSERT_GT(visible, 3);
    press(stripX(120), rowY(0));
    move(stripX(120), rowY(visible - 1));
    EXPECT_EQ(object->layer, visible - 1) << "the step is taken before the view scrolls";
    EXPECT_EQ(panel().getFirstLayer(), 1) << "half a row past the last row's top: one row at the ratio of 50";
    // One row above the strip: back by one row again.
    move(stripX(120), strip().fullRect.y - panel().getLayerHeight() - 1);
    EXPECT_EQ(panel().getFirstLayer(), 0);
    release(stripX(120), strip().fullRect.y - panel().getLayerHeight() - 1);
    // With layer 0 on top again, a row above the strip would be layer -1; the object stops at 0.
    EXPECT_EQ(object->layer, 0);
    EXPECT_FALSE(undo().canUndo()) << "back where it was pressed";
}

TEST_F(TimelineDragTest, AMoveOntoAnObjectLandsOnTheNearerSide)
{
    buildScene("L0: 100-149 | L1: 200-249");
    makePanel();
    const auto object = objectAt(0, 100);
    // Wanted at 160-209 on layer 1: just before the obstacle is 10 frames away, after it 90.
    drag(stripX(120), rowY(0), stripX(180), rowY(1));
    EXPECT_EQ(where(object), "1:150-199");
    // Wanted at 240-289: after it is nearer.
    drag(stripX(170), rowY(1), stripX(260), rowY(1));
    // From 150 the travel of 90 wants 240, which overlaps 200-249. Starting at 250 is 10 frames
    // away, while ending at 199 is 90 away.
    EXPECT_EQ(where(object), "1:250-299");
}

TEST_F(TimelineDragTest, ShiftKeepsTheAxisThePointerWentFurtherAlong)
{
    buildScene("L0: 100-149");
    makePanel();
    // Shift compares the two axes in pixels, so the outcome depends on the row height and the test
    // has to check it first.
    const int h = panel().getLayerHeight();
    const auto object = objectAt(0, 100);
    // 40 pixels sideways beat one row of fewer pixels: the object stays on its layer.
    ASSERT_LT(h, 40);
    drag(stripX(120), rowY(0), stripX(160), rowY(1), Qt::ShiftModifier);
    EXPECT_EQ(where(object), "0:140-189");
    // Two rows beat 10 pixels: the frames go back.
    drag(stripX(160), rowY(0), stripX(170), rowY(2), Qt::ShiftModifier);
    // This drag began at 140, so the frames go back to 140 and not to the 150 the pointer asked
    // for.
    EXPECT_EQ(where(object), "2:140-189");
}

TEST_F(TimelineDragTest, AMoveSnapsToAnotherObjectUnlessTheSettingIsOff)
{
    buildScene("L0: 100-149 | L1: 300-349");
    makePanel();
    const auto object = objectAt(0, 100);
    // The end would stand at 294; 300 is 5 frames from its next frame.
    drag(stripX(120), rowY(0), stripX(265), rowY(0));
    // The travel of 145 wants 245-294. Snapping brings the next frame, 295, onto 300 and shifts
    // the whole object by 5, so its 50 frames are kept.
    EXPECT_EQ(where(object), "0:250-299");
    undo().undo();
    edit().settings.layerObjectMoveSnap = 0;
    drag(stripX(120), rowY(0), stripX(265), rowY(0));
    EXPECT_EQ(where(object), "0:245-294");
}

TEST_F(TimelineDragTest, ArrowKeysStepOneFrameWithoutSnapping)
{
    buildScene("L0: 100-149 | L1: 153-160 | L2: 300-399 @350");
    makePanel();
    const auto object = objectAt(0, 100);
    press(stripX(120), rowY(0));
    pressKey(Qt::Key_Right);
    // A step that snapped would put the next frame on 153 and leave the object at 103-152.
    EXPECT_EQ(where(object), "0:101-150") << "151 lies 2 frames from 153 and stays";
    pressKey(Qt::Key_Left);
    pressKey(Qt::Key_Left);
    // The pointer has not moved since the press, so the release must keep what the keys did: one
    // right and two left from 100 give 99. The three key steps fold into one undo step.
    release(stripX(120), rowY(0));
    EXPECT_EQ(where(object), "0:99-148");
    EXPECT_EQ(steps(), 1u);

    const auto pointed = objectAt(2, 300);
    press(stripX(350), rowY(2));
    pressKey(Qt::Key_Right);
    release(stripX(350), rowY(2));
    EXPECT_EQ(where(pointed), "2:300-399 @351");
    EXPECT_EQ(steps(), 2u);
}

TEST_F(TimelineDragTest, AnEndEdgeDragShowsItsTimeAndIsOneStep)
{
    scene().videoRate = 30;
    buildScene("L0: 0-89");
    makePanel();
    const auto object = objectAt(0, 0);
    press(stripX(88), rowY(0));
    // The object starts at 0, so its end time and its length agree: 90 frames at 30 per second are
    // 3.00 seconds. After the drag 70 frames give 2.33.
    EXPECT_EQ(Window::ToolTips::getText(), L"00:00:03.00 ( 00:03.00 )") << "shown at the press";
    move(stripX(68), rowY(0));
    EXPECT_EQ(where(object), "0:0-69");
    EXPECT_TRUE(Window::ToolTips::isShown());
    EXPECT_EQ(Window::ToolTips::getText(), L"00:00:02.33 ( 00:02.33 )");
    release(stripX(68), rowY(0));
    EXPECT_FALSE(Window::ToolTips::isShown());
    EXPECT_EQ(steps(), 1u);
    undo().undo();
    EXPECT_EQ(where(object), "0:0-89");

    panel().showMoveObjectTime = 0;
    press(stripX(88), rowY(0));
    EXPECT_FALSE(Window::ToolTips::isShown()) << "ShowMoveObjectTime off";
    release(stripX(88), rowY(0));
}

TEST_F(TimelineDragTest, EdgesStopAtPointsAndAtOneFrameAndPointsKeepTheirFrames)
{
    buildScene("L0: 200-299 @220 @280 | L1: 400-409");
    makePanel();
    const auto pointed = objectAt(0, 200);
    // The travel of 50 wants a start of 250, past the point on 220, so the edge stops at 219. The
    // points keep their absolute frames although the start they are counted from has moved.
    drag(stripX(201), rowY(0), stripX(251), rowY(0));
    EXPECT_EQ(where(pointed), "0:219-299 @220 @280") << "a frame before the first point";
    // 299 less 58 would be 241. The edge stops at 281, which leaves frames 280 and 281 in the last
    // section.
    drag(stripX(298), rowY(0), stripX(240), rowY(0));
    EXPECT_EQ(where(pointed), "0:219-281 @220 @280") << "two frames after the last point";
    const auto plain = objectAt(1, 400);
    // An end wanted at 380 lies before the start, so it stops on 400. Ends are inclusive, so equal
    // start and end still make one frame.
    drag(stripX(409), rowY(1), stripX(380), rowY(1));
    EXPECT_EQ(where(plain), "1:400-400") << "one frame";
}

TEST_F(TimelineDragTest, TouchingNeighboursFollowAnEdgeBothWaysWhenTheSettingIsOn)
{
    buildScene("L0: 0-49 | L0: 50-99 | L0: 100-139");
    makePanel();
    const auto left = objectAt(0, 0);
    const auto middle = objectAt(0, 50);
    const auto right = objectAt(0, 100);
    // Pressed on the middle object's start. The left object ends on the frame before it, so its
    // end follows from 49 to 39.
    drag(stripX(50), rowY(0), stripX(40), rowY(0));
    EXPECT_EQ(where(left) + " " + where(middle), "0:0-39 0:40-99");
    drag(stripX(40), rowY(0), stripX(60), rowY(0));
    EXPECT_EQ(where(left) + " " + where(middle), "0:0-59 0:60-99");
    // The end edge: the next object's start follows.
    drag(stripX(98), rowY(0), stripX(108), rowY(0));
    EXPECT_EQ(where(middle) + " " + where(right), "0:60-109 0:110-139");
    drag(stripX(108), rowY(0), stripX(88), rowY(0));
    EXPECT_EQ(where(middle) + " " + where(right), "0:60-89 0:90-139");
    EXPECT_EQ(steps(), 4u);
    EXPECT_FALSE(left->marked || middle->marked || right->marked) << "the follower marks end with the drag";

    edit().settings.moveStartEndWithRelatedObject = 0;
    // The start is wanted at 50, but the left object fills the layer up to 59 and no longer gives
    // way. The next drag opens a gap from 60 to 69, as the neighbour stays behind.
    drag(stripX(60), rowY(0), stripX(50), rowY(0));
    EXPECT_EQ(where(left) + " " + where(middle), "0:0-59 0:60-89") << "alone the start cannot pass its neighbour";
    drag(stripX(60), rowY(0), stripX(70), rowY(0));
    EXPECT_EQ(where(left) + " " + where(middle), "0:0-59 0:70-89");
}

TEST_F(TimelineDragTest, ShiftOnAStartEdgeLinesTheStartsUpByMoving)
{
    buildScene("L0: 100-149 | L1: 120-159 | L2: 170-179");
    makePanel();
    const auto first = objectAt(0, 100);
    const auto second = objectAt(1, 120);
    strip().selectAllObjects();
    const auto third = objectAt(2, 170);
    // The pressed start goes from 100 to 110 and the other selected starts land on the same frame.
    // With Shift the lengths of 50, 40 and 10 frames are kept, giving ends of 159, 149 and 119;
    // without it, below, the ends stay where they were.
    drag(stripX(101), rowY(0), stripX(111), rowY(0), Qt::ShiftModifier);
    EXPECT_EQ(where(first) + " " + where(second) + " " + where(third), "0:110-159 1:110-149 2:110-119");
    EXPECT_EQ(steps(), 1u);
    undo().undo();

    strip().selectAllObjects();
    drag(stripX(101), rowY(0), stripX(111), rowY(0));
    EXPECT_EQ(where(first) + " " + where(second) + " " + where(third), "0:110-149 1:110-159 2:110-179")
        << "without Shift the starts are set";
}

TEST_F(TimelineDragTest, FollowersNeverOverlapAShiftMoveThatWasStopped)
{
    // The middle object may move only 2 frames right before it meets the last one.
    buildScene("L0: 0-9 | L0: 10-19 | L0: 22-30");
    makePanel();
    const auto left = objectAt(0, 0);
    const auto middle = objectAt(0, 10);
    // The pointer asks for 15 frames and the gap before 22 allows 2. The left object's end must
    // follow the start actually reached, 12; following the wanted 25 would stretch it to 24, over
    // the middle object.
    drag(stripX(10), rowY(0), stripX(25), rowY(0), Qt::ShiftModifier);
    EXPECT_EQ(where(left) + " " + where(middle), "0:0-11 0:12-21");
}

TEST_F(TimelineDragTest, PointDragsMoveThePointOrWithShiftAnEndOfTheObject)
{
    buildScene("L0: 0-99 @50 | L1: 0-99 @50 | L2: 20-99 @50 | L3: 0-99 @50 | L3: 120-199");
    makePanel();
    const auto plain = objectAt(0, 0);
    drag(stripX(50), rowY(0), stripX(60), rowY(0));
    EXPECT_EQ(where(plain), "0:0-99 @60");
    EXPECT_EQ(steps(), 1u);
    undo().undo();
    EXPECT_EQ(where(plain), "0:0-99 @50");

    const auto right = objectAt(1, 0);
    // One pixel beside the point picks the side that goes along. Point and end both move by 10, so
    // the part after the point keeps its length.
    drag(stripX(51), rowY(1), stripX(61), rowY(1), Qt::ShiftModifier);
    EXPECT_EQ(where(right), "1:0-109 @60") << "pressed right of the point: the end goes along";
    const auto left = objectAt(2, 20);
    drag(stripX(49), rowY(2), stripX(39), rowY(2), Qt::ShiftModifier);
    EXPECT_EQ(where(left), "2:10-99 @40") << "pressed left of the point: the start goes along";
    const auto stopped = objectAt(3, 0);
    // The travel of 40 would put the end on 139. The next object starts at 120, so the end stops
    // at 119, 20 frames on, and the point is held to the same 20.
    drag(stripX(51), rowY(3), stripX(91), rowY(3), Qt::ShiftModifier);
    EXPECT_EQ(where(stopped), "3:0-119 @70") << "the end stops before the next object";
}

TEST_F(TimelineDragTest, AGroupsPointsOnTheSameFrameMoveTogether)
{
    buildScene("L0: 0-99 @50 | L1: 10-89 @50 | L2: 0-99 @40");
    makePanel();
    const auto group = std::make_shared<Edit::Group>();
    // Points are matched by absolute frame, not by offset. The second object starts at 10, so its
    // point on 50 has offset 40, the same as the third object's point on 40, which must stay.
    for (const auto& object : {objectAt(0, 0), objectAt(1, 10), objectAt(2, 0)}) {
        object->setGroup(group);
    }
    drag(stripX(50), rowY(0), stripX(70), rowY(0));
    EXPECT_EQ(where(objectAt(0, 0)), "0:0-99 @70");
    EXPECT_EQ(where(objectAt(1, 10)), "1:10-89 @70");
    EXPECT_EQ(where(objectAt(2, 0)), "2:0-99 @40") << "a point elsewhere stays";
    EXPECT_EQ(steps(), 1u);
}

TEST_F(TimelineDragTest, APointDragOnAnEarlierSelectionWarnsAndMovesNothing)
{
    buildScene("L0: 0-99 @50 | L1: 0-9");
    makePanel();
    // The selection made before the press includes an object without points. The pressed object's
    // own point stays put as well.
    strip().selectAllObjects();
    LogCapture log;
    press(stripX(50), rowY(0));
    move(stripX(60), rowY(0));
    move(stripX(65), rowY(0));
    release(stripX(65), rowY(0));
    EXPECT_EQ(where(objectAt(0, 0)), "0:0-99 @50");
    EXPECT_EQ(log.count("WARN|Component::EditLayerObjectControl::moveObjectSectionFrame|invalid section num.(move "
                        "point)"),
              2)
        << "once a step";
    EXPECT_FALSE(undo().canUndo());
}

class TimelineDragKeyTest : public TimelineDragTest {
protected:
    TimelineDragKeyTest()
    {
        // shortcutHolder is a member, so it is constructed before this body runs and the instance
        // can be used here.
        Window::ShortcutManager& shortcuts = *System::Singleton<Window::ShortcutManager>::getInstance();
        // Split is remapped to K: the key still acts by its command's default key.
        shortcuts.registerShortcut(L"オブジェクトを分割", 83, [this] { ++commandRuns; }, {}, 0);
        // The entry just added keeps 83, the code of S, as its default key and now answers to K.
        shortcuts.getEntries().back().code = 'K';
        shortcuts.registerShortcut(L"オブジェクトの中間点を削除", 0x2000 | 'P', [this] { ++commandRuns; }, {}, 0);
    }
    System::Singleton<Window::ShortcutManager> shortcutHolder;
    // Counts runs of the registered commands; staying at 0 shows that the strip handled the key.
    int commandRuns = 0;
};

TEST_F(TimelineDragKeyTest, SplitDuringAPointDragEndsTheDragAsItsOwnStep)
{
    buildScene("L0: 0-99 @50");
    makePanel();
    press(stripX(50), rowY(0));
    move(stripX(60), rowY(0));
    // The point stands on 60 by now. The key first closes the drag as a finished step and then
    // splits there, giving 0-59 and 60-99; the later travel to 70 finds no drag to continue.
    pressKey(Qt::Key_K);
    EXPECT_EQ(strip().getDragMode(), Component::EditLayerObjectControl::DragMode::None);
    move(stripX(70), rowY(0));
    release(stripX(70), rowY(0));
    EXPECT_EQ(commandRuns, 0) << "the strip ran the command itself";
    ASSERT_NE(objectAt(0, 0), nullptr);
    EXPECT_EQ(where(objectAt(0, 0)), "0:0-59");
    EXPECT_EQ(where(objectAt(0, 60)), "0:60-99");
    EXPECT_EQ(steps(), 2u);
    undo().undo();
    EXPECT_EQ(where(objectAt(0, 0)), "0:0-99 @60") << "the split undone leaves the drag's point";
    undo().undo();
    EXPECT_EQ(where(objectAt(0, 0)), "0:0-99 @50");
}

TEST_F(TimelineDragKeyTest, ShiftPDuringAPointDragDeletesThatPoint)
{
    buildScene("L0: 0-99 @30 @60");
    makePanel();
    // No move comes before the key, so the drag has nothing to record and the deletion is the one
    // step.
    press(stripX(60), rowY(0));
    pressKey(Qt::Key_P, Qt::ShiftModifier);
    release(stripX(60), rowY(0));
    EXPECT_EQ(where(objectAt(0, 0)), "0:0-99 @30");
    EXPECT_EQ(steps(), 1u) << "the drag changed nothing";
    // Outside a point drag the key is not the strip's.
    press(stripX(10), rowY(0));
    EXPECT_FALSE(strip().onDragKeyDown('S'));
    release(stripX(10), rowY(0));
}

// Puts recording inputs on objects of a built scene. They report into one vector, which a test
// clears between drags to look at one drag alone.
class TimelineEdgeNoticeTest : public TimelineDragTest {
protected:
    void giveInput(const std::shared_ptr<Edit::Object>& object)
    {
        object->effects.list.push_back(std::make_shared<RecordingInput>(heard));
    }
    std::vector<Heard> heard;
};

TEST_F(TimelineEdgeNoticeTest, EdgeDragsTellEachInputItsPressTimeEdgeInOneTransaction)
{
    buildScene("L0: 0-49 | L1: 0-59 | L2: 200-209");
    makePanel();
    const auto first = objectAt(0, 0);
    const auto second = objectAt(1, 0);
    giveInput(first);
    giveInput(second);
    strip().selectAllObjects();
    // The pressed end goes from 49 to 59, where the second object already ends. That object is
    // told all the same, with its own end at the press, 59, and not with the pressed object's 49.
    drag(stripX(48), rowY(0), stripX(58), rowY(0));
    EXPECT_EQ(where(first) + " " + where(second), "0:0-59 1:0-59");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kind, 5);
    EXPECT_EQ(heard[0].object, first.get());
    EXPECT_EQ(heard[0].frame, 49);
    EXPECT_EQ(heard[1].kind, 5);
    EXPECT_EQ(heard[1].object, second.get());
    EXPECT_EQ(heard[1].frame, 59);
    EXPECT_EQ(heard[0].scope, heard[1].scope) << "one transaction";
    EXPECT_TRUE(heard[0].locked && heard[1].locked);
    EXPECT_EQ(steps(), 1u);

    heard.clear();
    // Pressed on the second object's start: one event, carrying the start before the drag, 0,
    // though the object now begins at 20.
    drag(stripX(1), rowY(1), stripX(21), rowY(1));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, 4);
    EXPECT_EQ(heard[0].frame, 0);
    EXPECT_EQ(where(second), "1:20-59");

    heard.clear();
    drag(stripX(30), rowY(1), stripX(45), rowY(1));
    EXPECT_TRUE(heard.empty()) << "a move tells nothing";
    // Taken after the earlier drags, so that a difference could come from the click alone.
    const std::uint64_t edits = Edit::editCounter;
    click(stripX(58), rowY(0));
    EXPECT_TRUE(heard.empty()) << "a click on an edge is no drag";
    EXPECT_EQ(Edit::editCounter, edits);
}

TEST_F(TimelineEdgeNoticeTest, TheHoverTipStandsBelowThePointerUntilItMoves)
{
    scene().videoRate = 30;
    buildScene("L0: 0-49");
    makePanel();
    giveInput(objectAt(0, 0));
    move(stripX(20), rowY(0));
    strip().onMouseHover();
    // The tip names the input, then gives start and length: 50 frames at 30 per second are 1.666
    // seconds, cut to 1.66 and not rounded up.
    EXPECT_EQ(Window::ToolTips::getText(), L"記録入力\n00:00:00.00 ( 00:01.66 )");
    EXPECT_EQ(Window::ToolTips::getDuration(), -1);
    move(stripX(300), rowY(3));
    EXPECT_FALSE(Window::ToolTips::isShown());
}

}  // namespace
}  // namespace TimelineTest
