/*
 * Exercises the curve editor that shapes how a time-controlled track moves, from pure list and
 * point conversions up to whole gestures. The first tests call static functions on plain points;
 * the later ones bind an editor to a track and read back the stored curve and the undo count.
 * Pointer gestures run hit test, press, drag and release in that order, and pixel positions rest
 * on a fixed plot size set when a track is bound. The preset tests add a scripted dialog and
 * message box, then compare files on disk with what the effect service has loaded. The last test
 * drives the panel from a property row.
 */
#include "panel/tool/EffectTimeSettingComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PropertyRowFixture.h"
#include "InstallFolder.h"
#include "TextReference.h"
#include "core/FileName.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/LinearMove.h"
#include "effect/movement/MovementDefine.h"
#include "effect/movement/LinearSpeed.h"
#include "effect/movement/MovementParamsDefine.h"
#include "panel/property/EffectItemNumberControl.h"
#include "panel/tool/EffectTimeSettingControl.h"
#include "window/widget/TextIconButtonControl.h"
#include "platform/os/PosixFile.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKey.h"
#include "platform/ui/dialog/DialogControl.h"
#include "platform/ui/dialog/DialogWindow.h"
#include "window/PopupMenu.h"
#include "window/ToolTips.h"
#include "window/widget/WindowTitleControl.h"

#include <QDialog>

#include <unistd.h>

namespace {

using Component::EffectTimeSettingComponent;
using Component::EffectTimeSettingControl;
using TimeAnchor = EffectTimeSettingControl::ControlAnchor;
using Params = std::vector<double>;

// One movement serves every time-controlled track here. Tracks are given its address, so it is a
// function-local static that outlives the effects made and dropped by the tests.
Effect::LinearSpeed& timeControlled()
{
    static Effect::LinearSpeed movement;
    return movement;
}

// An input first, then a filter with a plain track and two time-controlled ones.
class CurveInput : public Effect::EffectBase {
public:
    CurveInput() : EffectBase(L"テスト入力", Effect::EffectKind::Input, Effect::EffectMedia::Video)
    {
        size.initMovement(&timeControlled());
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<CurveInput>(); }
    Effect::EffectItemNumber size{items, L"サイズ", 0.0, 0.0, 100.0, 0.1};
};

class CurveFilter : public Effect::EffectBase {
public:
    CurveFilter() : EffectBase(L"テスト曲線", Effect::EffectKind::Filter, Effect::EffectMedia::Video)
    {
        x.initMovement(&timeControlled());
        y.initMovement(&timeControlled());
    }
    std::shared_ptr<EffectBase> create() override { return std::make_shared<CurveFilter>(); }
    // Gets no initMovement call, so it stands between the input and X as a track that the panel
    // has to pass over when it looks for a target.
    Effect::EffectItemNumber plain{items, L"強さ", 0.0, 0.0, 100.0, 0.1};
    Effect::EffectItemNumber x{items, L"X", 0.0, -1000.0, 1000.0, 0.1};
    Effect::EffectItemNumber y{items, L"Y", 0.0, -1000.0, 1000.0, 0.1};
};

class EffectTimeSettingTest : public PropertyRowTest::PropertyRowFixture {
public:
    // The base fixture comes first because the component and the object are built on top of it.
    // The length of 64 frames gives the snapping test its ratios, such as 36 / 64.
    void SetUp() override
    {
        PropertyRowFixture::SetUp();
        time_ = std::make_unique<System::Singleton<EffectTimeSettingComponent>>();
        input = std::make_shared<CurveInput>();
        filter = std::make_shared<CurveFilter>();
        object = addObject(0, 64, {input, filter});
    }
    // Modifiers, dialog driver and message box sink are global hooks that would leak into the next
    // test. A driver may also capture this fixture, so it has to be cleared before the fixture
    // dies. The component goes before the base fixture is torn down, the reverse of SetUp.
    void TearDown() override
    {
        Platform::Ui::noteKeyModifiers(false, false, false);
        Platform::Ui::setDialogDriver({});
        Platform::Ui::setMessageBoxSink({});
        time_.reset();
        Window::ToolTips::reset();
        PropertyRowFixture::TearDown();
    }
    // Valid between SetUp and TearDown, while time_ holds the singleton.
    EffectTimeSettingComponent& time() { return *System::Singleton<EffectTimeSettingComponent>::getInstance(); }
    EffectTimeSettingControl& editor() { return *time().editor; }
    // Showing the panel lays it out: the plot size is set after.
    void bind(Effect::EffectItemNumber& item)
    {
        time().setTarget(object, &item);
        // With a margin of 10 pixels, a curve point (x, y) lands at (10 + 200x, 10 + 100(1 - y)).
        // One pixel is 0.005 in x and 0.01 in y, and moving up the screen raises y. The pixel
        // numbers in the tests depend on this size.
        editor().plotWidth = 200;
        editor().plotHeight = 100;
    }
    // A drag of the part under (x, y) by (dx, dy), released: one gesture.
    void drag(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy)
    {
        editor().hitTest(x, y);
        editor().onLButtonDown(x, y);
        // The offsets count from the press, not from the previous move, so a later call with (0,
        // 0) means the pointer is back where it started.
        editor().onMouseDrag(dx, dy);
        editor().onCaptureEnd();
    }

    std::shared_ptr<CurveInput> input;
    std::shared_ptr<CurveFilter> filter;
    std::shared_ptr<Edit::Object> object;

private:
    std::unique_ptr<System::Singleton<EffectTimeSettingComponent>> time_;
};

// Checks both directions in one table: a stored list is turned into points, and those points into
// the list that would be saved. The two lists can differ, because several inputs mean the same
// straight line and that is saved as an empty list.
TEST(EffectTimeSettingCurve, ListsBecomePointsAndPointsLists)
{
    const std::vector<TimeAnchor> line{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}};
    struct Case {
        const char* name;
        Params list;
        std::vector<TimeAnchor> points;
        Params stored;
    };
    // Four values hold just the two handles, with the ends implied at (0, 0) and (1, 1). Longer
    // lists hold x, y, handleX, handleY per point, so 12 values make three points. Six values fit
    // neither form and fall back to the line. Handles of 0.4, 0.4 and 0.1, 0.1 lie on the
    // diagonal, so that curve saves as empty. Ends away from the corners, such as (0, 0.2), need
    // the eight-value form.
    const std::vector<Case> cases{
        {"empty", {}, line, {}},
        {"four values", {0.1, 0.2, 0.3, 0.4}, {{0, 0, 0.1, 0.2}, {1, 1, 0.3, 0.4}}, {0.1, 0.2, 0.3, 0.4}},
        {"handles at 45 degrees", {0.4, 0.4, 0.1, 0.1}, {{0, 0, 0.4, 0.4}, {1, 1, 0.1, 0.1}}, {}},
        {"eight values off the diagonal", {0, 0.2, 0.1, 0, 1, 0.9, 0.1, 0},
         {{0, 0.2, 0.1, 0}, {1, 0.9, 0.1, 0}}, {0, 0.2, 0.1, 0, 1, 0.9, 0.1, 0}},
        {"six values", {0, 0, 0.1, 0.1, 1, 1}, line, {}},
        {"three points", {0, 0, 0.1, 0, 0.5, 0.8, 0.2, 0, 1, 1, 0.1, 0},
         {{0, 0, 0.1, 0}, {0.5, 0.8, 0.2, 0}, {1, 1, 0.1, 0}}, {0, 0, 0.1, 0, 0.5, 0.8, 0.2, 0, 1, 1, 0.1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TimeAnchor> points = EffectTimeSettingControl::anchorsFromParams(c.list);
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Compared without a tolerance: the conversion has to carry the numbers over
            // unchanged.
            EXPECT_EQ((std::array{points[i].x, points[i].y, points[i].handleX, points[i].handleY}),
                      (std::array{c.points[i].x, c.points[i].y, c.points[i].handleX, c.points[i].handleY}));
        }
        EXPECT_EQ(EffectTimeSettingControl::paramsFromAnchors(points), c.stored);
    }
    // A single point cannot form a curve, so the result is the empty list.
    EXPECT_EQ(EffectTimeSettingControl::paramsFromAnchors({{0, 0, 0.1, 0.2}}), Params{});
}

TEST(EffectTimeSettingCurve, TheSampledCurveMatchesAnIndependentBezierChain)
{
    // The last list has four points whose values rise and fall, and one handle with a negative y
    // part, so joins between segments are covered as well as single segments.
    const std::vector<Params> lists{
        {},
        {0.42, 0, 0, 0},
        {0.1, 0.6, 0.5, 0.05},
        {0, 0, 0.1, 0.3, 0.3, 0.9, 0.15, -0.1, 0.7, 0.2, 0.1, 0.2, 1, 1, 0.2, 0},
    };
    for (const Params& list : lists) {
        // The script gets the number of samples first and then the curve values. std::to_string
        // writes six decimals, enough for these inputs.
        std::string arguments = "21";
        for (const double v : list) {
            arguments += " " + std::to_string(v);
        }
        SCOPED_TRACE(arguments);
        const std::vector<std::string> lines = TextReference::runScript("tests/panel/time_curve.py", arguments);
        // Without this check a script that printed nothing would let the loop below pass with no
        // comparison made.
        ASSERT_EQ(lines.size(), 21u);
        const std::vector<TimeAnchor> points = EffectTimeSettingControl::anchorsFromParams(list);
        for (const std::string& line : lines) {
            std::istringstream in(line);
            double x = 0;
            double y = 0;
            in >> x >> y;
            // The tolerance is much wider than the 1e-12 used for clamping, since the two sides
            // compute the curve separately and one of them passes through text.
            EXPECT_NEAR(EffectTimeSettingControl::sampleCurve(points, x), y, 1e-4) << "x = " << x;
        }
    }
}

// Each case asks for one point to be moved to a wanted position and handle, and checks what the
// clamp lets through.
TEST(EffectTimeSettingCurve, ClampsKeepEndsInPlaceAndPointsApart)
{
    const std::vector<TimeAnchor> start{{0, 0, 0.2, 0.2}, {0.5, 0.5, 0.1, 0.1}, {0.6, 0.6, 0.1, 0.1}, {1, 1, 0.2, 0.2}};
    struct Case {
        const char* name;
        std::size_t index;
        TimeAnchor moved;
        TimeAnchor expected;
    };
    // Neighbours must stay 1e-7 apart in x, so a point dragged to 0.9 stops at 0.6 - 1e-7. An
    // end's handle is cut to the room on its one side: from y 0.8 a handle of 0.5 becomes 0.2. An
    // inner handle reaches both ways, and per axis the longer of the two clipped lengths is kept.
    // At y 0.8 with 0.5, the upper side has room for 0.2 but the lower side fits 0.5, so 0.5
    // stays. Neighbouring points do not limit handles.
    const std::vector<Case> cases{
        {"first point stays at x 0", 0, {0.3, 0.4, 0.2, 0.2}, {0, 0.4, 0.2, 0.2}},
        {"last point stays at x 1", 3, {0.7, 0.4, 0.2, 0.2}, {1, 0.4, 0.2, 0.2}},
        {"inner point stops before its neighbour", 1, {0.9, 0.5, 0.05, 0}, {0.6 - 1e-7, 0.5, 0.05, 0}},
        {"inner point stops after its neighbour", 2, {0.1, 0.6, 0.05, 0}, {0.5 + 1e-7, 0.6, 0.05, 0}},
        {"y inside 0..1 and no negative handle", 1, {0.5, 1.7, -0.3, 0}, {0.5, 1, 0, 0}},
        {"first handle kept inside", 0, {0, 0.8, 1.5, 0.5}, {0, 0.8, 1, 0.2}},
        {"last handle kept inside", 3, {1, 0.3, 0.2, 0.5}, {1, 0.3, 0.2, 0.3}},
        // u = 1 and v = 0.2: the clipped outgoing side (0.5) is the longer one and wins.
        {"inner handle: the longer clipped side wins", 1, {0.5, 0.5, 0.3, 0}, {0.5, 0.5, 0.3, 0}},
        // u = 1, v = 0: the left side's 0.55 is the longer clipped length.
        {"inner handle past both ends", 1, {0.55, 0.5, 0.8, 0}, {0.55, 0.5, 0.55, 0}},
        {"inner handle with a negative y part", 1, {0.5, 0.3, 0.1, -0.6}, {0.5, 0.3, 0.1, -0.6}},
        {"inner handle past the top", 1, {0.5, 0.8, 0.1, 0.5}, {0.5, 0.8, 0.1, 0.5}},
        // u = 0, v = 1: the lower side's 0.9 wins with its sign.
        {"inner handle past both ends, downwards", 1, {0.5, 0.9, 0.1, -1.5}, {0.5, 0.9, 0.1, -0.9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, because clampAnchor writes into the vector and one case must not
        // shift the neighbours of the next.
        std::vector<TimeAnchor> points = start;
        EffectTimeSettingControl::clampAnchor(points, c.index, c.moved);
        const TimeAnchor& p = points[c.index];
        // Far tighter than the 1e-7 gap, so a missing gap between neighbours would show up.
        EXPECT_NEAR(p.x, c.expected.x, 1e-12);
        EXPECT_NEAR(p.y, c.expected.y, 1e-12);
        EXPECT_NEAR(p.handleX, c.expected.handleX, 1e-12);
        EXPECT_NEAR(p.handleY, c.expected.handleY, 1e-12);
    }
}

// Follows the stored list and the undo count through a drag, its reversal and two gestures that
// change nothing.
TEST_F(EffectTimeSettingTest, DraggingAHandleStoresFourValuesInOneStepAndUndoRestoresTheLine)
{
    bind(filter->x);
    // An empty curve is still shown as two end points, which gives the drag a handle to grab.
    ASSERT_EQ(editor().points.size(), 2u);
    // The first point's outgoing handle end: (10 + 200 × 0.25, 10 + 100 × 0.75).
    drag(60, 85, 0, -25);
    EXPECT_EQ(undoSteps(), 1u);
    ASSERT_EQ(filter->x.timeCurve.size(), 4u);
    // 25 pixels up on a plot 100 high adds 0.25 to the handle's 0.25. The x part keeps 0.25
    // because the drag has no horizontal offset.
    EXPECT_EQ(filter->x.timeCurve[1], 0.5);
    EXPECT_EQ(filter->x.timeCurve[0], 0.25);
    undo().undo();
    EXPECT_TRUE(filter->x.timeCurve.empty());
    // Putting the handle back at 45 degrees stores the empty list again.
    drag(60, 85, 0, -25);
    // Starts at (60, 60), where the previous drag left the handle, and takes it back down to
    // (0.25, 0.25).
    drag(60, 60, 0, 25);
    EXPECT_TRUE(filter->x.timeCurve.empty());
    // A press and release without a move writes nothing new.
    const std::size_t steps = undoSteps();
    drag(60, 85, 0, 0);
    EXPECT_EQ(undoSteps(), steps);
    // Nor does one moved and brought back before the release.
    editor().hitTest(60, 85);
    editor().onLButtonDown(60, 85);
    editor().onMouseDrag(0, -25);
    // The curve is already written during the drag, before the release. The undo count is
    // therefore compared after the release, when the curve has returned to its starting value.
    ASSERT_EQ(filter->x.timeCurve.size(), 4u);
    editor().onMouseDrag(0, 0);
    editor().onCaptureEnd();
    EXPECT_TRUE(filter->x.timeCurve.empty());
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(EffectTimeSettingTest, ShiftMovesAPointAlongOneAxisAndSnapsHandles)
{
    // Three points are needed, since the two ends cannot move in x. The middle one has a diagonal
    // handle, so a snap to one axis is visible.
    filter->x.timeCurve = {0, 0, 0.1, 0, 0.5, 0.5, 0.1, 0.1, 1, 1, 0.1, 0};
    bind(filter->x);
    Platform::Ui::noteKeyModifiers(true, false, false);
    // The middle point sits at (110, 60); the larger offset is horizontal.
    drag(110, 60, 20, 7);
    // 20 pixels of 200 add 0.1 to x, and the smaller offset of 7 pixels is dropped, so y stays at
    // 0.5.
    EXPECT_NEAR(editor().points[1].x, 0.6, 1e-12);
    EXPECT_NEAR(editor().points[1].y, 0.5, 1e-12);
    // Its outgoing handle, now at (150, 50), dragged mostly up: the handle turns vertical.
    drag(150, 50, 2, -20);
    // Freely dragged, the handle would be (0.11, 0.3). The larger part is vertical, so x becomes
    // exactly 0 and y keeps 0.1 + 20 / 100.
    EXPECT_EQ(editor().points[1].handleX, 0.0);
    EXPECT_NEAR(editor().points[1].handleY, 0.3, 1e-12);
}

TEST_F(EffectTimeSettingTest, PointsSnapToTheCursorSectionsAndOtherPoints)
{
    // Section offsets are in frames, so they are divided by the object's length before they are
    // compared with a point's x.
    object->frame.sectionOffsets = {36};
    bind(filter->x);
    editor().cursorRatio = 0.5f;
    // Distances are in pixels on the 200-wide plot. From 0.53125 both the cursor at 0.5 and the
    // section at 0.5625 are 6.25 pixels away, and these binary fractions make the tie exact. From
    // 0.546875 the section is 3.125 pixels away and the cursor 9.375. From 0.55 the cursor is 10
    // pixels away, and the section, though nearer, is ignored because section times are switched
    // off.
    struct Case {
        const char* name;
        bool sectionTimes;
        double x;
        double expected;
    };
    // 36 / 64 = 0.5625; at equal distance the earlier candidate, the cursor, wins.
    for (const Case& c : std::vector<Case>{{"cursor within 8 pixels", false, 0.53125, 0.5},
                                           {"tie keeps the cursor", true, 0.53125, 0.5},
                                           {"section strictly nearer", true, 0.546875, 0.5625},
                                           {"too far", false, 0.55, 0.55}}) {
        SCOPED_TRACE(c.name);
        time().displaySectionTime = c.sectionTimes ? 1 : 0;
        TimeAnchor point{c.x, 0.3, 0, 0};
        editor().snapTime(point);
        EXPECT_EQ(point.x, c.expected);
    }
    // Values snap on the 100-high plot: 0.42 is 3 pixels from the point at 0.45 and takes its
    // value, while 0.3 is 15 pixels away from it and stays as it was.
    editor().points = {{0, 0, 0.1, 0}, {0.5, 0.45, 0.1, 0}, {1, 1, 0.1, 0}};
    editor().dragIndex = 0;
    for (const auto& [y, expected] : std::vector<std::pair<double, double>>{
             {0.05, 0.0}, {0.97, 1.0}, {0.42, 0.45}, {0.3, 0.3}}) {
        TimeAnchor point{0, y, 0, 0};
        editor().snapValue(point);
        // Exact equality holds because a snapped value takes over the candidate's number and an
        // unsnapped one is left untouched.
        EXPECT_EQ(point.y, expected) << y;
    }
}

TEST_F(EffectTimeSettingTest, AddingAndDeletingPointsAreOneStepEachAndReachEveryGroupMember)
{
    // Joins X and Y before the bind, so an edit made through X has to be written to Y too.
    Effect::EffectItemNumberGroup group(filter->items, L"XY", {&filter->x, &filter->y});
    bind(filter->x);
    editor().addAnchor(0.5, 0.7);
    EXPECT_EQ(undoSteps(), 1u);
    // Three points at four values each. The shorter four-value form cannot express an inner point.
    ASSERT_EQ(filter->x.timeCurve.size(), 12u);
    EXPECT_EQ(filter->y.timeCurve, filter->x.timeCurve);
    // (0.5, 0.7) with a handle of 1 / (2 + 3), flat.
    EXPECT_EQ((Params(filter->x.timeCurve.begin() + 4, filter->x.timeCurve.begin() + 8)), (Params{0.5, 0.7, 0.2, 0}));
    // A second point at the same x moves right by the gap.
    editor().addAnchor(0.5, 0.1);
    // The new point is placed after the one already at 0.5, so it has index 2 and the last end
    // moves to index 3.
    ASSERT_EQ(editor().points.size(), 4u);
    EXPECT_DOUBLE_EQ(editor().points[2].x, 0.5 + 1e-7);
    // Ends are never deleted; an inner point is, and the list returns to the empty form.
    editor().deleteAnchor(0);
    editor().deleteAnchor(3);
    EXPECT_EQ(editor().points.size(), 4u);
    // The higher index goes first, so that index 1 still names the other inner point.
    editor().deleteAnchor(2);
    editor().deleteAnchor(1);
    EXPECT_TRUE(filter->x.timeCurve.empty());
    EXPECT_TRUE(filter->y.timeCurve.empty());
    // Two additions and two deletions. The refused deletions of the ends add no step.
    EXPECT_EQ(undoSteps(), 4u);
    // Takes back just the last deletion, which brings back the list with one inner point.
    undo().undo();
    EXPECT_EQ(filter->x.timeCurve.size(), 12u);
}

// Commands are run straight from the menu's table, keyed by item id. Ids count up from
// kFirstCommandId in menu order, so first + 1 is delete, first + 2 copy and first + 3 paste.
TEST_F(EffectTimeSettingTest, TheContextMenuCopiesPastesAndOffersDeleteOnlyOnInnerPoints)
{
    Window::PopupMenu unbound;
    editor().buildContextMenu(unbound, 50, 50);
    const std::int32_t first = Window::RootMenu::kFirstCommandId;
    EXPECT_FALSE(Platform::Ui::isItemEnabled(unbound.menu, first));

    filter->x.timeCurve = {0.1, 0.6, 0.5, 0.05};
    bind(filter->x);
    // The first handle (0.1, 0.6) ends at pixel (30, 50), so (60, 85) is clear of it. The curve
    // has no inner point either, which is why delete is present but disabled.
    editor().hitTest(60, 85);
    Window::PopupMenu menu;
    editor().buildContextMenu(menu, 60, 85);
    EXPECT_EQ(Platform::Ui::itemText(menu.menu, first + 1).value_or(L""), L"制御点を削除");
    EXPECT_FALSE(Platform::Ui::isItemEnabled(menu.menu, first + 1));
    menu.commands.at(first + 2)();
    EXPECT_EQ(editor().copyBuffer, (Params{0.1, 0.6, 0.5, 0.05}));
    // Pasted onto another track: one step.
    bind(filter->y);
    // This menu was built while X was bound. Its paste still goes to Y, so the command acts on the
    // editor's current target and not on the one at the time the menu was made.
    menu.commands.at(first + 3)();
    EXPECT_EQ(filter->y.timeCurve, (Params{0.1, 0.6, 0.5, 0.05}));
    EXPECT_EQ(undoSteps(), 1u);
    // An empty buffer pastes the straight line.
    editor().copyBuffer.clear();
    editor().applyControlParams(editor().copyBuffer);
    EXPECT_TRUE(filter->y.timeCurve.empty());
}

TEST_F(EffectTimeSettingTest, TheFocusedObjectBindsTheFirstTimeControlledTrackAfterItsInput)
{
    // Hidden: nothing is bound.
    time().targetFocusObject(object);
    // The call above came before the panel was first shown, and a hidden panel ignores a change of
    // focus.
    EXPECT_EQ(editor().target.item, nullptr);
    bind(filter->y);
    // bind has shown the panel as a side effect. The focus calls below depend on that.
    ASSERT_FALSE(time().isHidden());
    // The input's own track is skipped for the second effect's first time-controlled one.
    time().targetFocusObject(object);
    // Replaces Y, which was bound by hand, and passes over both the input's size track and the
    // plain track, which has no time control.
    EXPECT_EQ(editor().target.item, &filter->x);
    // The title joins the effect's name, the track's name in brackets and the name of its
    // movement.
    EXPECT_EQ(time().title->titleText.text, L"テスト曲線 [X] 直線移動(時間制御)");
    EXPECT_TRUE(time().isEditing(&filter->x));
    EXPECT_FALSE(time().isEditing(&filter->y));

    // An object with only an input takes the input's track.
    auto alone = std::make_shared<CurveInput>();
    const auto other = addObject(1, 30, {alone});
    time().targetFocusObject(other);
    EXPECT_EQ(editor().target.item, &alone->size);
    // Losing the focus releases the target even while the panel is visible, and the title falls
    // back to the bare caption.
    time().targetFocusObject(nullptr);
    EXPECT_EQ(editor().target.item, nullptr);
    EXPECT_EQ(time().title->titleText.text, L"時間制御");
}

// Each case alters the bound object behind the panel's back and then tells the panel that an edit
// has ended.
TEST_F(EffectTimeSettingTest, AnEditsCloseRereadsTheCurveOrDropsAGoneTarget)
{
    struct Case {
        const char* name;
        // Takes the fixture as a parameter, so the table's functions can reach its members without
        // capturing anything.
        std::function<void(EffectTimeSettingTest&)> change;
        bool kept;
    };
    const std::vector<Case> cases{
        {"curve changed elsewhere", [](EffectTimeSettingTest& t) { t.filter->x.timeCurve = {0.3, 0.1, 0.3, 0.1}; },
         true},
        {"object deleted", [](EffectTimeSettingTest& t) { t.object->layer = -1; }, false},
        {"effect removed", [](EffectTimeSettingTest& t) { t.object->effects.list = {t.input}; }, false},
        {"movement no longer time-controlled",
         [](EffectTimeSettingTest& t) {
             // Static because the track keeps the address after this function has returned.
             static Effect::LinearMove still;
             t.filter->x.movement = &still;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases damage the shared object: one sets its layer to -1, another drops the filter
        // from its list. Filter, layer and effect list are therefore rebuilt before every bind.
        filter = std::make_shared<CurveFilter>();
        object->layer = 0;
        object->effects.list = {input, filter};
        bind(filter->x);
        c.change(*this);
        // An edit of another object leaves the panel alone.
        time().refreshTimeSetting(addObject(2, 10, {}));
        // The target stays bound here even in the cases where it is already gone, because the edit
        // named a different object.
        EXPECT_EQ(editor().target.item, &filter->x);
        // A null object names no particular one, so the panel checks its own target.
        time().refreshTimeSetting(nullptr);
        EXPECT_EQ(editor().target.item != nullptr, c.kept);
        if (c.kept) {
            // The straight line bound before the change had 0.25 here, so 0.3 shows that the
            // points were read again.
            EXPECT_EQ(editor().points[0].handleX, 0.3);
        }
    }
}

// A menu builder that has nothing to offer returns false and puts the reason in the tooltip, with
// a different text for each cause.
TEST_F(EffectTimeSettingTest, MenusWithoutTargetsExplainThemselves)
{
    Window::PopupMenu targets;
    EXPECT_FALSE(time().buildTargetMenu(targets));
    EXPECT_EQ(Window::ToolTips::getText(), L"設定対象のオブジェクトをフォーカスすると表示されます");
    Window::PopupMenu presets;
    EXPECT_FALSE(time().buildPresetMenu(presets));
    EXPECT_EQ(Window::ToolTips::getText(), L"時間制御の設定対象を選択すると表示されます");

    scene().view.focusObject = object;
    Window::PopupMenu list;
    ASSERT_TRUE(time().buildTargetMenu(list));
    // The input's size, X and Y. Unlike the choice made on focus, this list includes the input's
    // track, and it leaves out the plain one.
    EXPECT_EQ(Platform::Ui::itemCount(list.menu), 3);
    const std::int32_t first = Window::RootMenu::kFirstCommandId;
    list.commands.at(first + 2)();
    EXPECT_EQ(editor().target.item, &filter->y);

    // This object has an effect but no time-controlled track, a different case from having no
    // focus at all.
    scene().view.focusObject = addObject(1, 10, {std::make_shared<PropertyRowTest::OtherEffect>()});
    Window::PopupMenu none;
    EXPECT_FALSE(time().buildTargetMenu(none));
    EXPECT_EQ(Window::ToolTips::getText(), L"時間制御の設定対象の項目がありません");
}

// The presets of the effect service, with the program's built-in file and the test's "%Default%".
class EffectTimePresetTest : public EffectTimeSettingTest {
public:
    void SetUp() override
    {
        EffectTimeSettingTest::SetUp();
        // The install folder has to exist before the service starts, since the built-in presets
        // are read from its file.
        TestSupport::makeInstallFolder({"preset.params"});
        useEffectService();
        bind(filter->x);
    }
    void TearDown() override
    {
        EffectTimeSettingTest::TearDown();
        // Drops the path variables, so the next test does not resolve "%Default%" to this test's
        // folder.
        System::FileName::resetVariableList();
    }
    // Repeated calls return the service already loaded, without reading the files again. The tests
    // that plant a file called late rely on this.
    Effect::MovementParamsManager& presets() { return useEffectService().movementParams; }
    // Every name dialog is answered with the next pair and OK, then Cancel; boxes in turn.
    void answer(std::vector<std::array<std::wstring, 2>> names, std::deque<int> boxes)
    {
        // Everything is reset, so a test can call this again and the count of shown dialogs starts
        // from zero for the new answers.
        dialogAnswers = std::move(names);
        boxAnswers = std::move(boxes);
        shown.clear();
        texts.clear();
        Platform::Ui::setDialogDriver([this](QDialog& dialog) {
            const auto inputs = Platform::Ui::dialogInputs(dialog);
            ASSERT_EQ(inputs.size(), 2u);
            // Recorded before anything is typed, so the entry holds the name the dialog opened
            // with. That is how a test sees whether a refused name was kept.
            shown.push_back(dialog.windowTitle().toStdWString() + L"|" + Platform::Ui::controlText(inputs[0]));
            // The dialog was counted just above, so the first one reads answer 0. Once the answers
            // run out, cancelling ends a loop that would otherwise reopen the dialog forever.
            if (shown.size() > dialogAnswers.size()) {
                Platform::Ui::pressDialogCommand(dialog, 2);
                return;
            }
            Platform::Ui::setControlText(inputs[0], dialogAnswers[shown.size() - 1][0]);
            Platform::Ui::setControlText(inputs[1], dialogAnswers[shown.size() - 1][1]);
            Platform::Ui::pressDialogCommand(dialog, 6);
        });
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            texts.push_back(request.text);
            // With no queued result a box is confirmed, so an empty list of boxes means yes to an
            // overwrite question.
            if (boxAnswers.empty()) {
                return int(Platform::Ui::kResultOk);
            }
            const int next = boxAnswers.front();
            boxAnswers.pop_front();
            return next;
        });
    }
    static std::filesystem::path presetFile(const std::wstring& name)
    {
        return Platform::Os::toFileSystemPath(System::FileName::expandedPath(L"%Default%/" + name + L".params"));
    }

    std::vector<std::array<std::wstring, 2>> dialogAnswers;
    std::deque<int> boxAnswers;
    std::vector<std::wstring> shown;
    std::vector<std::wstring> texts;
};

// The first answer uses a built-in name and is refused; the second one succeeds. The result is
// then checked both on disk and in the service.
TEST_F(EffectTimePresetTest, ABuiltInNameIsRefusedAndTheDialogComesBackWithIt)
{
    ASSERT_NE(presets().findMovementParams(L"ease-in"), nullptr);
    filter->x.timeCurve = {0.1, 0.6, 0.5, 0.05};
    // Assigning timeCurve directly goes past the editor, so its points are loaded by hand to
    // match.
    editor().setAnchorsFromParams(filter->x.timeCurve);
    answer({{L"ease-in", L""}, {L"mine", L"曲線"}}, {});
    time().createPreset();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], L"プリセットを作成 - 時間制御|ease-in");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], L"既定のプリセットは変更出来ません");
    std::ifstream file(presetFile(L"mine"));
    std::string line;
    std::getline(file, line);
    // Lines in the file end in CR LF. getline removes the line feed and leaves the carriage return
    // in the string.
    EXPECT_EQ(line, "params=0.1,0.6,0.5,0.05\r");
    const Effect::MovementParamsDefine* saved = presets().findMovementParams(L"mine");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->label, L"曲線");
    EXPECT_EQ(saved->values, (Params{0.1, 0.6, 0.5, 0.05}));
}

// Saves the straight line as mine, then tries to save another curve under the same name and
// declines the overwrite.
TEST_F(EffectTimePresetTest, AnExistingFileIsOverwrittenOnlyWhenConfirmedAndAPresetLoadsInOneStep)
{
    answer({{L"mine", L""}}, {});
    time().createPreset();
    ASSERT_TRUE(std::filesystem::exists(presetFile(L"mine")));
    filter->x.timeCurve = {0.3, 0.3, 0.1, 0.2};
    editor().setAnchorsFromParams(filter->x.timeCurve);
    // Declined: the dialog comes back (and is cancelled); the file keeps the first curve.
    answer({{L"mine", L""}}, {int(Platform::Ui::kResultCancel)});
    time().createPreset();
    EXPECT_EQ(texts, std::vector<std::wstring>{L"同名のプリセットが存在しています\n上書きしますか？"});
    // The empty list is the straight line from the first save, so the second curve did not get
    // through.
    EXPECT_EQ(presets().findMovementParams(L"mine")->values, Params{});

    Window::PopupMenu menu;
    ASSERT_TRUE(time().buildPresetMenu(menu));
    // Looked up by text, so the test does not depend on where the preset stands in the menu.
    const auto entry = std::find_if(menu.commands.begin(), menu.commands.end(), [&](const auto& pair) {
        return Platform::Ui::itemText(menu.menu, pair.first).value_or(L"") == L"ease-out";
    });
    ASSERT_NE(entry, menu.commands.end());
    const std::size_t before = undoSteps();
    entry->second();
    EXPECT_EQ(undoSteps(), before + 1);
    // The list keeps its eight values, although both points sit in the corners, where the four
    // values 0, 0, 0.42, 0 would describe the same curve.
    EXPECT_EQ(filter->x.timeCurve, (Params{0, 0, 0, 0, 1, 1, 0.42, 0}));
}

TEST_F(EffectTimePresetTest, AFailedSaveSaysSoAndStillReloadsThePresets)
{
    // A folder in the file's place: the overwrite is confirmed, and the write cannot land.
    std::filesystem::create_directories(presetFile(L"blocked"));
    // Written after the presets were read: only a reload finds it.
    std::ofstream(presetFile(L"late"), std::ios::binary) << "params=0.5,0.5,0.5,0.5\r\n";
    ASSERT_EQ(presets().findMovementParams(L"late"), nullptr);
    answer({{L"blocked", L"曲線"}}, {});
    time().createPreset();
    // The order matters: the question comes first, is confirmed by default, and the failure is
    // reported after it.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"同名のプリセットが存在しています\n上書きしますか？",
                                                L"プリセットの保存に失敗しました"}));
    EXPECT_TRUE(std::filesystem::is_directory(presetFile(L"blocked")));
    EXPECT_EQ(presets().findMovementParams(L"blocked"), nullptr);
    EXPECT_NE(presets().findMovementParams(L"late"), nullptr);
}

// Into a folder that cannot be written: the message, and the presets are read again. Root
// writes anywhere, so as root the case runs in a child started without the capabilities that
// allow it.
TEST_F(EffectTimePresetTest, ASaveIntoAReadOnlyPresetFolderSaysSoAndStillReloads)
{
    // Marks the child process, so that it runs the test body and does not start another child.
    constexpr const char* kChild = "QV_PRESET_READONLY_CHILD";
    if (geteuid() == 0 && std::getenv(kChild) == nullptr) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const testing::TestInfo& info = *testing::UnitTest::GetInstance()->current_test_info();
        // Limits the child to this one test. The name hides the fixture's filter inside this
        // block.
        const std::string filter = std::string("--gtest_filter=") + info.test_suite_name() + "." + info.name();
        const int code = TestSupport::runChild([&] {
            setenv(kChild, "1", 1);
            // Without these two capabilities in the bounding set, root loses its bypass of file
            // permissions on exec, so the closed folder is closed for the child too.
            execlp("setpriv", "setpriv", "--inh-caps=-all", "--bounding-set=-dac_override,-dac_read_search",
                   self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
            // Reached just when exec fails, for example if setpriv is not installed. The value
            // differs from 0, so the parent's check fails and the case is not silently skipped.
            return 97;
        });
        EXPECT_EQ(code, 0);
        return;
    }
    const std::filesystem::path folder = presetFile(L"mine").parent_path();
    // Written before the folder closes and after the presets were read: only a reload finds it.
    std::ofstream(presetFile(L"late"), std::ios::binary) << "params=0.5,0.5,0.5,0.5\r\n";
    ASSERT_EQ(presets().findMovementParams(L"late"), nullptr);
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // Measured while the folder is closed and asserted later, after the permissions are restored.
    const bool writable = access(folder.c_str(), W_OK) == 0;
    filter->x.timeCurve = {0.1, 0.6, 0.5, 0.05};
    editor().setAnchorsFromParams(filter->x.timeCurve);
    answer({{L"mine", L"曲線"}}, {});
    // If the folder could still be written, the save would succeed and prove nothing, so it is
    // left out and the assertion below reports the reason.
    if (!writable) {
        time().createPreset();
    }
    // Has to come before the assertions: a failed ASSERT leaves the function at once and would
    // leave the folder closed for whatever has to clean it up.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    ASSERT_FALSE(writable) << "the folder stays writable";
    // One message and no overwrite question, as no file called mine exists yet.
    EXPECT_EQ(texts, std::vector<std::wstring>{L"プリセットの保存に失敗しました"});
    EXPECT_FALSE(std::filesystem::exists(presetFile(L"mine")));
    EXPECT_EQ(presets().findMovementParams(L"mine"), nullptr);
    EXPECT_NE(presets().findMovementParams(L"late"), nullptr);
    // The failed write leaves nothing behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Matches any name containing mine, so a partly written or temporary file named after the
    // preset would be counted too.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.find("mine") != std::string::npos; }),
              0);
}

}  // namespace

namespace {

// Runs the same movement change with the option off and then on. The track's movement changes both
// times, but the panel binds the track just in the second pass.
TEST_F(EffectTimeSettingTest, ChoosingATimeControlledMovementBindsThePanelWhenTheOptionIsOnAndTheRowShowsIt)
{
    Effect::EffectService& effects = useEffectService();
    Effect::MovementDefine& timed = effects.findMovement(L"直線移動(時間制御)");
    for (const std::int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        // A new effect per pass, so the panel cannot already be bound to the track under test.
        auto effect = std::make_shared<PropertyRowTest::RowEffect>();
        const auto holder = addObject(3 + option, 40, {effect});
        target(holder);
        time().showWindowTargetMovement = option;
        auto& row = keep(std::make_shared<Component::EffectItemNumberControl>(nullptr, list(), effect, effect->x, 24));
        row.updateMovement(timed);
        ASSERT_EQ(effect->x.movement, timed.movement.get());
        EXPECT_EQ(editor().target.item == &effect->x, option == 1);
        row.procPaint();
        // The button's active state is checked after a paint, because painting is what brings it
        // in line with the panel's target.
        EXPECT_EQ(row.nameButton->active, option == 1);
    }
    // Hidden again, the bound row is no longer drawn active.
    auto& shown = *static_cast<Component::EffectItemNumberControl*>(rows.back().get());
    time().setVisible(false);
    // Hiding the panel is followed by another paint, since the state checked below is refreshed
    // there.
    shown.procPaint();
    EXPECT_FALSE(shown.nameButton->active);
}

}  // namespace
