/*
 * Sends hand-built anchor events to effects with handles in the preview and checks what becomes of
 * their items, the cursor, the tooltip, the undo history and the scene's cursor. The fixture
 * supplies an object with section points, a Mover effect on it and hooks that record tooltips and
 * fake the Shift key; record() joins these into an event. A test then adds mouse, key or point
 * data and calls anchorEvent() or keyAnchor(). Item points are stored as integers, the value times
 * the item's scale, so several expectations compare raw numbers. Movement modes have to be
 * registered before an effect is given one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MovementModes.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/movement/MovementLookup.h"
#include "effect/filter/BasicMove.h"
#include "effect/object/MoveRotateEffect.h"
#include "effect/object/MoveXYAnchorEffect.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/ProjectHooks.h"
#include "project/Scene.h"
#include "project/undo/UndoHistory.h"
#include "project/undo/UndoService.h"
#include "render/AnchorControl.h"
#include "render/AnchorItemParam.h"
#include "render/RenderVideoTargetObject.h"

namespace move_anchor_events_test {

namespace {

using Anchor::AnchorItemParam;
using Effect::EffectItemNumber;
using Platform::Math::Quaternion;
using Platform::Math::Vector4;

// As an index this addresses all points together instead of a single one.
constexpr std::int32_t kMoverEvery = 100000000;
// Set in a record's flags, it plays the part of a held Alt key; Shift goes through the isKeyDown
// hook instead.
constexpr std::uint32_t kMoverAlt = 0x4000;

// A drawn object's handles: X, Y, Z, the three turns and a zoom of step 0.01.
class Mover final : public Effect::MoveRotateEffect {
public:
    Mover() : MoveRotateEffect(L"標準描画", Effect::EffectKind::Output, Effect::EffectMedia::Video)
    {
        // The base class gets pointers to this object's own members. They can be taken here
        // because the members are built before the constructor body runs.
        positionGroup = &position;
        sizeItem = &zoom;
        rotationItem = &rotationZ;
        rotationGroup = &rotation;
        for (EffectItemNumber* item : {&x, &y, &z, &rotationX, &rotationY, &rotationZ, &zoom}) {
            item->movement = Effect::MovementLookup::getNoMove();
        }
    }
    // Gives a newly built effect with default values, not a copy, so its base pointers lead to its
    // own items.
    std::shared_ptr<EffectBase> create() override { return std::make_shared<Mover>(); }

    EffectItemNumber x{items, L"X", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.01};
    EffectItemNumber z{items, L"Z", 0.0, -100000.0, 100000.0, 0.01};
    // The group keeps company with the three items above it and takes their addresses, so it is
    // declared after them.
    Effect::EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
    EffectItemNumber rotationX{items, L"X軸回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber rotationY{items, L"Y軸回転", 0.0, -3600.0, 3600.0, 0.01};
    EffectItemNumber rotationZ{items, L"Z軸回転", 0.0, -3600.0, 3600.0, 0.01};
    Effect::EffectItemNumberGroup rotation{items, L"Group2", {&rotationX, &rotationY, &rotationZ}};
    // Starts at 100 with a step of 0.01, which is stored as 10000 at a scale of 100.
    EffectItemNumber zoom{items, L"拡大率", 100.0, 0.0, 10000.0, 0.01};
};

// A filter whose handle is the point of its first two items.
class PointFilter final : public Effect::MoveXYAnchorEffect {
public:
    PointFilter() : MoveXYAnchorEffect(L"点", Effect::EffectKind::Filter, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PointFilter>(); }

    // Nothing here tells the base class which items form the point; it goes by their place in the
    // list, so X and Y have to stay the first two, in this order.
    EffectItemNumber x{items, L"X", 0.0, -2000.0, 2000.0, 1.0};
    EffectItemNumber y{items, L"Y", 0.0, -2000.0, 2000.0, 1.0};
};

// An object from frame 0 to 90 with section points at 30 and 60 (point indices 0 to 3).
class MoveAnchorEventsTest : public ::testing::Test {
protected:
    MoveAnchorEventsTest()
    {
        // Comes before the Mover is built, because Mover's constructor already asks the lookup for
        // the mode of a still item.
        TestSupport::addMovementModes();
        mover = std::make_shared<Mover>();
        // Offsets count from the object's start. With a start of 0 they give frames 30 and 60; a
        // test that moves the start moves these points too.
        object->frame.sectionOffsets = {30, 60};
        object->effects.list = {mover};
        hooks->showToolTip = [this](const std::wstring& text) { tips.push_back(text); };
        // Reads the shift member at the time of the call, so a test can press or release the key
        // between events.
        hooks->isKeyDown = [this](int key) { return key == 16 && shift; };
    }
    // Pairs with addMovementModes() in the constructor, as GoogleTest builds a fresh fixture for
    // each test.
    ~MoveAnchorEventsTest() override { Effect::MovementLookup::reset(); }

    // A record whose view shows one world unit as one preview pixel.
    AnchorItemParam record(std::int32_t event, std::int32_t kind, std::uint32_t flags, std::int32_t index) const
    {
        // The record refers to the mover of the moment. A test that replaces the mover has to make
        // its records afterwards, or they name the earlier one.
        AnchorItemParam r;
        r.event = event;
        r.kind = kind;
        r.flags = flags;
        r.index = index;
        r.object = object;
        r.effect = mover;
        return r;
    }

    static void moving(EffectItemNumber& item, std::vector<std::int32_t> points)
    {
        // Gives the item a value at several section points. The points are raw: 1000 in an item of
        // scale 100 means 10.00.
        item.movement = Effect::MovementLookup::find(L"直線移動");
        item.points = std::move(points);
    }

    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 90);
    std::shared_ptr<Mover> mover;
    std::vector<std::wstring> tips;
    bool shift = false;
};

// One event on a handle of a still object: the items after it, the cursor and the tooltip.
TEST_F(MoveAnchorEventsTest, DragsChangeTheItemsShowTheirCursorAndTooltip)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        std::uint32_t flags;
        std::int32_t index;
        Vector4 point;
        std::array<float, 6> values;
        std::int32_t mouseX, mouseY, dx, dy;
        // Before: zoom points (one unless stated) and its scale.
        std::vector<std::int32_t> zoom;
        std::int32_t zoomScale;
        // After: X, Y, Z, Z rotation, zoom at the dragged point.
        double x, y, z, turn, size;
        const wchar_t* tip;
    };
    const Vector4 edge{50.0f, 0.0f, 0.0f, 1.0f};
    const std::array<float, 6> leftFixed{-50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // One pixel of zoom changes 100 by 0.2 but 1.00 by just 0.01, the step, so the change grows
    // with the zoom and has the step as its least amount. In the resize, the right edge goes from
    // 50 to 100 while the left stays at -50: the width of 150 gives zoom 150 and centre 25.
    // Dragged too far left, the frame stops at a width of 16, so its centre is -50 + 8 = -42. The
    // turn of 5.71 degrees is the arctangent of 10/100, and the axis handle scales 12 pixels by
    // its value 2.0 to 24.
    const Case cases[] = {
        {"zoom up one pixel", 10, 0x200000 | kMoverAlt, 0, {}, {}, 0, -1, 0, -1, {10000}, 100, 0, 0, 0, 0, 100.2,
         L"拡大率 : 100.20"},
        {"zoom down one pixel", 10, 0x200000 | kMoverAlt, 0, {}, {}, 0, 1, 0, 1, {10000}, 100, 0, 0, 0, 0, 99.8,
         L"拡大率 : 99.80"},
        {"zoom up takes at least a step", 10, 0x200000 | kMoverAlt, 0, {}, {}, 0, -1, 0, -1, {100}, 100, 0, 0, 0, 0, 1.01,
         L"拡大率 : 1.01"},
        {"zoom never below 1", 10, 0x200000 | kMoverAlt, 0, {}, {}, 0, 30, 0, 30, {100}, 100, 0, 0, 0, 0, 1.0,
         L"拡大率 : 1.00"},
        {"tooltip decimals follow the step", 10, 0x600000 | kMoverAlt, 0, {}, {}, 0, -1, 0, -1, {100000}, 1000, 0, 0, 0,
         0, 100.2, L"拡大率 : 100.200"},
        {"a point the zoom has no value for only shows it", 10, 0x200000 | kMoverAlt, 1, {}, {}, 0, -5, 0, -5,
         {5000, 6000, 7000}, 100, 0, 0, 0, 0, 60.0, L"拡大率 : 60.00"},
        {"resize keeps the opposite edge", 6, 0x200000, 0, edge, leftFixed, 50, 0, 50, 0, {10000}, 100, 25, 0, 0, 0,
         150.0, L"拡大率 : 150.00"},
        {"resize never folds over the fixed edge", 6, 0x200000, 0, edge, leftFixed, -200, 0, -200, 0, {10000}, 100,
         -42, 0, 0, 0, 16.0, L"拡大率 : 16.00"},
        {"Alt on a turning frame turns in the screen plane", 6, 0x100000 | kMoverAlt, 0, edge, leftFixed, 50, 10, 0, 10,
         {10000}, 100, 0, 0, 0, 5.71, 100.0, L"Z軸回転 : 5.71"},
        {"a mirrored frame turns the other way", 6, 0x100010 | kMoverAlt, 0, edge, leftFixed, 50, 10, 0, 10, {10000}, 100,
         0, 0, 0, -5.71, 100.0, L"Z軸回転 : -5.71"},
        {"a plain drag moves the position", 2, 0, 0, {}, {}, 12, -7, 12, -7, {10000}, 100, 12, -7, 0, 0, 100.0,
         nullptr},
        {"an axis handle moves along its axis only", 4, 0x4, 0, {}, {2.0f}, 12, -7, 12, -7, {10000}, 100, 24, 0, 0, 0,
         100.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh effect for each case keeps one drag's result out of the next. It also goes into
        // the object's list, so the object and the record name the same effect.
        mover = std::make_shared<Mover>();
        object->effects.list = {mover};
        mover->zoom.points = c.zoom;
        mover->zoom.scale = c.zoomScale;
        tips.clear();
        AnchorItemParam r = record(1, c.kind, c.flags, c.index);
        // The start point and the current point are equal, as at the beginning of a drag.
        r.point = c.point;
        r.position = c.point;
        std::copy(c.values.begin(), c.values.end(), r.values.begin());
        r.mouseX = c.mouseX;
        r.mouseY = c.mouseY;
        r.dx = c.dx;
        r.dy = c.dy;
        EXPECT_TRUE(mover->anchorEvent(r, 0));
        EXPECT_NEAR(mover->x.getPointValueDouble(0), c.x, 0.005);
        EXPECT_NEAR(mover->y.getPointValueDouble(0), c.y, 0.005);
        EXPECT_NEAR(mover->z.getPointValueDouble(0), c.z, 0.005);
        EXPECT_NEAR(mover->rotationZ.getPointValueDouble(0), c.turn, 0.005);
        // The case with three zoom values drags point 1, the others point 0.
        const std::int32_t point = c.zoom.size() == 3 ? 1 : 0;
        // Allows half a stored unit: 0.005 at scale 100 and 0.0005 at scale 1000.
        EXPECT_NEAR(mover->zoom.getPointValueDouble(point), c.size, 0.5 / c.zoomScale);
        if (c.zoom.size() == 3) {
            // The whole list is compared, since this drag has to leave the neighbouring points
            // alone as well as its own.
            EXPECT_EQ(mover->zoom.points, c.zoom);
        }
        EXPECT_EQ(r.cursor, 0);
        if (c.tip != nullptr) {
            EXPECT_EQ(tips, std::vector<std::wstring>{c.tip});
        } else {
            EXPECT_TRUE(tips.empty());
        }

        // A click on the same handle shows what a drag of it would change, with its cursor.
        tips.clear();
        AnchorItemParam click = record(2, c.kind, c.flags, kMoverEvery);
        mover->anchorEvent(click, 0);
        // Turning needs both bits, so Alt alone or the turning frame alone does not count.
        const bool turning = (c.flags & (0x100000 | kMoverAlt)) == (0x100000 | kMoverAlt);
        // A handle of kind 6 resizes without Alt, while the others need Alt together with the size
        // bit.
        const bool sizing = (c.flags & (0x200000 | kMoverAlt)) == (0x200000 | kMoverAlt) || c.kind == 6;
        // Turning is tested first because a kind 6 handle with Alt on a turning frame meets both
        // conditions and has to show the rotate cursor. The plain position and axis handles meet
        // neither and leave the cursor at 0.
        EXPECT_EQ(click.cursor, turning ? AnchorItemParam::cursorRotate : sizing ? AnchorItemParam::cursorResize : 0);
        EXPECT_EQ(tips.size(), turning || sizing ? 1u : 0u);
    }
}

TEST_F(MoveAnchorEventsTest, ZoomDragsOneAfterAnotherApplyEachStepOnce)
{
    AnchorItemParam r = record(1, 10, 0x200000 | kMoverAlt, 0);
    for (int i = 1; i <= 3; ++i) {
        // mouseY is the whole travel since the press, dy the part since the last event. The record
        // is reused, as in a real drag.
        r.mouseY = -i;
        r.dy = -1;
        mover->anchorEvent(r, 0);
    }
    // Three steps of 0.2 percent. Applying the whole travel at each event would add up 1 + 2 + 3 =
    // 6 steps and end near 101.2.
    EXPECT_NEAR(mover->zoom.getPointValueDouble(0), 100.6, 0.005);
}

TEST_F(MoveAnchorEventsTest, KeypadNudgesAtThePointOrEveryPoint)
{
    struct Case {
        int key;
        std::int32_t index;
        bool changed;
        double x, y, size, turn;
    };
    // Keys 102 and 100 move X, 98 and 104 move Y with down as positive, 107 and 109 change the
    // zoom, 106 and 111 the Z turn, by one whole unit each. Key 101 changes nothing, and
    // keyAnchor() reports that by returning false.
    const Case cases[] = {
        {102, 0, true, 1, 0, 100, 0},  {100, 0, true, -1, 0, 100, 0},  {98, 0, true, 0, 1, 100, 0},
        {104, 0, true, 0, -1, 100, 0}, {107, 0, true, 0, 0, 101, 0},   {109, 0, true, 0, 0, 99, 0},
        {106, 0, true, 0, 0, 100, 1},  {111, 0, true, 0, 0, 100, -1},  {101, 0, false, 0, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        mover = std::make_shared<Mover>();
        AnchorItemParam r = record(5, 9, 0, c.index);
        r.key = c.key;
        EXPECT_EQ(mover->keyAnchor(r), c.changed);
        EXPECT_DOUBLE_EQ(mover->x.getPointValueDouble(0), c.x);
        EXPECT_DOUBLE_EQ(mover->y.getPointValueDouble(0), c.y);
        EXPECT_DOUBLE_EQ(mover->zoom.getPointValueDouble(0), c.size);
        EXPECT_DOUBLE_EQ(mover->rotationZ.getPointValueDouble(0), c.turn);
    }
    // The key event reaches the same slot.
    AnchorItemParam event = record(5, 9, 0, 0);
    event.key = 102;
    // The last case above changed nothing, so X goes from 0 to 1 here.
    EXPECT_TRUE(mover->anchorEvent(event, 0));
    EXPECT_DOUBLE_EQ(mover->x.getPointValueDouble(0), 1.0);

    // Keypad 6 at the current point, then between points (every point).
    mover = std::make_shared<Mover>();
    moving(mover->x, {0, 1000, 2000, 3000});
    AnchorItemParam at = record(5, 9, 0, 1);
    at.key = 102;
    EXPECT_TRUE(mover->keyAnchor(at));
    // One unit is 100 stored, so point 1 goes from 1000 to 1100 and its neighbours stay.
    EXPECT_EQ(mover->x.points, (std::vector<std::int32_t>{0, 1100, 2000, 3000}));
    AnchorItemParam between = record(5, 9, 0, kMoverEvery);
    between.key = 102;
    EXPECT_TRUE(mover->keyAnchor(between));
    // Starts from the result above, which is why point 1 ends at 1200 and not 1100.
    EXPECT_EQ(mover->x.points, (std::vector<std::int32_t>{100, 1200, 2100, 3100}));
}

// Quaternions equal as rotations (q and -q turn alike).
void expectSameTurn(const Quaternion& got, const Quaternion& want)
{
    // A negative dot product means the two lie on opposite sides, so one is flipped before the
    // parts are compared.
    const float sign = Platform::Math::dot(got, want) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(got.x * sign, want.x, 2e-4f);
    EXPECT_NEAR(got.y * sign, want.y, 2e-4f);
    EXPECT_NEAR(got.z * sign, want.z, 2e-4f);
    EXPECT_NEAR(got.w * sign, want.w, 2e-4f);
}

// Rotation by angle (radians) about a unit axis, written out.
Quaternion about(float ax, float ay, float az, float angle)
{
    // A quaternion holds the sine and cosine of half the angle. A quarter turn about Y is (0,
    // 0.707, 0, 0.707). The axis must have length 1, or the result is no pure rotation.
    const float s = std::sin(angle * 0.5f);
    return {ax * s, ay * s, az * s, std::cos(angle * 0.5f)};
}

Quaternion turnOf(const Mover& mover)
{
    // Different sets of three angles can describe the same rotation, so the tests compare the
    // quaternion made from the items at point 0 and not the angles alone.
    return Render::RenderVideoTargetObject::rotationToQuaternion(
        static_cast<float>(mover.rotationX.getPointValueDouble(0)),
        static_cast<float>(mover.rotationY.getPointValueDouble(0)),
        static_cast<float>(mover.rotationZ.getPointValueDouble(0)));
}

TEST_F(MoveAnchorEventsTest, TheRotationBallTurnsAboutTheScreenAxes)
{
    const float pi = 3.14159265f;
    AnchorItemParam ball = record(1, 5, 0, 0);
    // Start turn: none; the screen's horizontal, vertical and depth directions are the object's axes.
    const float values[13] = {0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(values), std::end(values), ball.values.begin());
    ball.mouseX = 180;
    ball.dx = 180;
    mover->anchorEvent(ball, 0);
    // 180 pixels across: a quarter turn about the screen's vertical axis.
    expectSameTurn(turnOf(*mover), about(0.0f, 1.0f, 0.0f, pi / 2.0f));
    // Half a degree for each pixel: 180 pixels make 90 degrees.
    EXPECT_NEAR(mover->rotationY.getPointValueDouble(0), 90.0, 0.005);

    // Then 180 down: the whole movement (180, 180) turns about the diagonal of the two axes.
    ball.mouseY = 180;
    ball.dx = 0;
    ball.dy = 180;
    mover->anchorEvent(ball, 0);
    const float half = std::sqrt(0.5f);
    // The travel is 254.6 pixels long, so the turn is 127.3 degrees. It is worked out afresh from
    // the start turn and the whole travel; two quarter turns applied in sequence would make 120
    // degrees about another axis.
    expectSameTurn(turnOf(*mover), about(half, half, 0.0f, std::hypot(180.0f, 180.0f) * 0.5f * pi / 180.0f));

    // Alt twists about the depth direction and makes the turn so far the new start.
    Mover twisted;
    AnchorItemParam alt = record(1, 5, kMoverAlt, 0);
    std::copy(std::begin(values), std::end(values), alt.values.begin());
    alt.mouseX = 100;
    alt.mouseY = 10;
    alt.dy = 10;
    twisted.anchorEvent(alt, 0);
    // 10 pixels up or down at a distance of 100, about 5.71 degrees.
    const float angle = std::atan(0.1f);
    expectSameTurn(turnOf(twisted), about(0.0f, 0.0f, 1.0f, angle));
    // The event writes its result back into the record, where the next one finds its start turn.
    expectSameTurn({alt.values[0], alt.values[1], alt.values[2], alt.values[3]}, about(0.0f, 0.0f, 1.0f, angle));
    // With a new start turn, the travel counted so far has to return to zero, or it would be
    // applied again.
    EXPECT_EQ(alt.moveH, 0.0);
    EXPECT_EQ(alt.moveV, 0.0);

    // A click on the ball asks for the turning cursor.
    AnchorItemParam click = record(2, 5, 0, kMoverEvery);
    mover->anchorEvent(click, 0);
    EXPECT_EQ(click.cursor, AnchorItemParam::cursorRotate);
}

TEST_F(MoveAnchorEventsTest, AltDoubleClickOnTheBallFacesTheCameraInOneUndoStep)
{
    // The events, undo and edit services live for this test alone; the history below belongs to
    // the edit service's current scene.
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    auto& history = edit.getInstance()->getCurrentScene()->undoHistory;
    const std::size_t before = history.steps.size();
    // Made from known angles, so the double click should bring the same 10, 20 and 30 degrees back
    // into the items.
    const Quaternion face = Render::RenderVideoTargetObject::rotationToQuaternion(10.0f, 20.0f, 30.0f);
    mover->faceQuaternion[0] = face.x;
    mover->faceQuaternion[1] = face.y;
    mover->faceQuaternion[2] = face.z;
    mover->faceQuaternion[3] = face.w;

    // Without Alt a double click on the ball is an ordinary one.
    AnchorItemParam plain = record(3, 5, 0x80000, 0);
    EXPECT_TRUE(mover->anchorEvent(plain, 0));
    // The event is still reported as handled, but neither the history nor the turn changes.
    EXPECT_EQ(history.steps.size(), before);
    EXPECT_EQ(mover->rotationX.points, std::vector<std::int32_t>{0});

    AnchorItemParam alt = record(3, 5, kMoverAlt, 0);
    EXPECT_TRUE(mover->anchorEvent(alt, 0));
    // Three items change under a single step, so the one undo below has to restore them all.
    EXPECT_EQ(history.steps.size(), before + 1);
    EXPECT_NEAR(mover->rotationX.getPointValueDouble(0), 10.0, 0.005);
    EXPECT_NEAR(mover->rotationY.getPointValueDouble(0), 20.0, 0.005);
    EXPECT_NEAR(mover->rotationZ.getPointValueDouble(0), 30.0, 0.005);
    undo.getInstance()->undo();
    EXPECT_EQ(mover->rotationX.points, std::vector<std::int32_t>{0});
    EXPECT_EQ(mover->rotationY.points, std::vector<std::int32_t>{0});
    EXPECT_EQ(mover->rotationZ.points, std::vector<std::int32_t>{0});

    // A point the turns hold no value for is left alone.
    moving(mover->rotationX, {0, 0, 0});
    AnchorItemParam inner = record(3, 5, kMoverAlt, 1);
    EXPECT_TRUE(mover->anchorEvent(inner, 0));
    EXPECT_EQ(history.steps.size(), before + 1);
}

TEST_F(MoveAnchorEventsTest, ADoubleClickOnASectionHandleMovesTheCursorToItsPoint)
{
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    auto& scene = *edit.getInstance()->getCurrentScene();
    scene.layers.lastFrame = 200;
    // With offsets 30 and 60 the section points now lie at frames 10, 40, 70 and 100.
    object->frame.start = 10;
    object->frame.end = 100;
    const struct {
        std::int32_t index;
        std::uint32_t flags;
        std::int32_t cursor;
    } cases[] = {{0, 0x80000, 10}, {2, 0x80000, 70}, {3, 0x80000, 100}, {1, 0, 100}, {kMoverEvery, 0x80000, 100}};
    for (const auto& c : cases) {
        AnchorItemParam r = record(3, 9, c.flags, c.index);
        mover->anchorEvent(r, 0);
        EXPECT_EQ(scene.view.cursorFrame, c.cursor) << c.index;
    }
}

// Another object's handle 6 scene pixels right of and 2 above where the dragged one goes: 8 preview
// pixels reach 8 scene pixels on a preview of the scene's size, 4 on one twice as large.
TEST_F(MoveAnchorEventsTest, APositionDragSnapsToAnotherObjectWithinEightPreviewPixels)
{
    Edit::Object other(1, 0, 90);
    Edit::Object follower(2, 0, 90);
    Anchor::AnchorControl control;
    control.sceneWidth = 1920.0f;
    control.sceneHeight = 1080.0f;
    // Positions in the scene's normalised coordinates, y up.
    control.objects = {{object.get(), 0.0f, 0.0f, true},
                       {&other, 46.0f / 960.0f, 7.0f / 540.0f, false},
                       {&follower, -100.0f / 960.0f, 0.0f, true}};
    struct Case {
        std::int32_t previewWidth;
        std::uint32_t flags;
        bool shift;
        double x, y;
    };
    // The mouse brings the object to (40, -5), 6 and 2 pixels short of the target. A reach of 8
    // catches both axes; a reach of 4 catches Y but not X, so the axes are decided separately.
    // With Shift, X snaps and Y stays at -5. Without the flag nothing snaps.
    const Case cases[] = {
        {1920, 0x2000000, false, 46.0, -7.0},
        {3840, 0x2000000, false, 40.0, -7.0},
        {1920, 0x2000000, true, 46.0, -5.0},
        {1920, 0, false, 40.0, -5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.previewWidth) + " " + std::to_string(c.flags) + (c.shift ? " shift" : ""));
        control.previewWidth = c.previewWidth;
        // Keeps the shape of the 1920 by 1080 scene, so both axes have the same scale.
        control.previewHeight = c.previewWidth * 9 / 16;
        shift = c.shift;
        mover = std::make_shared<Mover>();
        AnchorItemParam r = record(1, 2, c.flags, 0);
        r.control = &control;
        r.mouseX = 40;
        r.mouseY = -5;
        r.dx = 40;
        r.dy = -5;
        mover->anchorEvent(r, 0);
        EXPECT_NEAR(mover->x.getPointValueDouble(0), c.x, 0.005);
        EXPECT_NEAR(mover->y.getPointValueDouble(0), c.y, 0.005);
        // The record's current point has to follow the snapped value and not the raw mouse
        // position.
        EXPECT_FLOAT_EQ(r.position.x, static_cast<float>(c.x));
    }
    // Moving together, the follower 100 pixels to the left is the one that lands near a target.
    control.objects = {{object.get(), 0.0f, 0.0f, true},
                       {&follower, -100.0f / 960.0f, 0.0f, true},
                       {&other, -54.0f / 960.0f, 0.5f, false}};
    control.previewWidth = 1920;
    control.previewHeight = 1080;
    shift = false;
    // The first value lets the followers look for targets too. With the second, just the dragged
    // object does, and at 40 it is far from -54.
    for (const std::uint32_t flags : {0x6000000u, 0x2000000u}) {
        mover = std::make_shared<Mover>();
        AnchorItemParam together = record(1, 2, flags, 0);
        together.control = &control;
        together.mouseX = 40;
        together.dx = 40;
        mover->anchorEvent(together, 0);
        EXPECT_NEAR(mover->x.getPointValueDouble(0), flags == 0x6000000u ? 46.0 : 40.0, 0.005) << flags;
        EXPECT_NEAR(mover->y.getPointValueDouble(0), 0.0, 0.005);
    }
}

TEST_F(MoveAnchorEventsTest, TheClippingButtonAndSectionHandlesRunThroughTheHooks)
{
    std::vector<bool> clipping;
    bool visible = true;
    // Returns the local variable by reference, so the change of visible further down takes effect.
    // The setter hook records its argument without changing that state.
    hooks->visibleClippingObject = [&] { return visible; };
    hooks->setVisibleClippingObjectView = [&](bool enable) { clipping.push_back(enable); };
    std::vector<std::int32_t> shown;
    System::ScopedHooks<Edit::ProjectHooks> project{Edit::projectHooks()};
    project->showSectionAt = [&](std::int32_t frame) { shown.push_back(frame); };
    // The first index is the clipping button and the second a section point. The other two are
    // handled as well, but reach none of the recording hooks.
    for (const std::int32_t index : {200000000, 2, kMoverEvery, 200000001}) {
        AnchorItemParam r = record(2, index >= 200000000 ? 1 : 9, 0, index);
        EXPECT_TRUE(mover->anchorEvent(r, 0));
    }
    visible = false;
    AnchorItemParam again = record(2, 1, 0, 200000000);
    mover->anchorEvent(again, 0);
    // The click passes on the opposite of the current state: false while visible, then true once
    // it is hidden.
    EXPECT_EQ(clipping, (std::vector<bool>{false, true}));
    // Index 2 is the section point at frame 60. The index for all points names no single frame, so
    // it shows nothing.
    EXPECT_EQ(shown, std::vector<std::int32_t>{60});
}

// Point handles follow the mouse; each event moves by its own step only, at one point or at every
// point together.
TEST_F(MoveAnchorEventsTest, PointHandlesFollowTheMouseAtOnePointOrEvery)
{
    PointFilter point;
    moving(point.x, {0, 10, 20, 30});
    // Steps of 1.0 here mean raw points equal to the values, while BasicMove below stores the same
    // positions a hundredfold.
    moving(point.y, {0, 10, 20, 30});
    Effect::BasicMove move;
    moving(move.x, {0, 1000, 2000, 3000});
    moving(move.y, {0, 1000, 2000, 3000});
    // Z stays still with its single value, which shows at the end that a drag in the plane leaves
    // it alone.
    move.z.movement = Effect::MovementLookup::getNoMove();
    // The second round goes on from the points the first one left, so point 2 moves in both and
    // the others just in the second.
    for (const std::int32_t index : {2, kMoverEvery}) {
        SCOPED_TRACE(index);
        AnchorItemParam r = record(1, 9, 0, index);
        AnchorItemParam r3 = r;
        // The point sits at (20, 20) and the view is one pixel a unit: the start and current points.
        r.point = r.position = r3.point = r3.position = {20.0f, 20.0f, 0.0f, 1.0f};
        // The mouse values are the travel from the start point. The second event therefore adds 3
        // to X and nothing to Y; the part already applied has to come from the record's current
        // position, as dx and dy are not set here.
        for (const auto& [mouseX, mouseY] : {std::pair{5, 9}, std::pair{8, 9}}) {
            r.mouseX = r3.mouseX = mouseX;
            r.mouseY = r3.mouseY = mouseY;
            EXPECT_TRUE(point.anchorEvent(r, 0));
            EXPECT_TRUE(move.anchorEvent(r3, 0));
        }
        EXPECT_FLOAT_EQ(r.position.x, 28.0f);
        EXPECT_FLOAT_EQ(r3.position.y, 29.0f);
    }
    // Point 2 takes 8 twice, 20 + 8 + 8 = 36, and the others once. Adding the full travel at each
    // event would give 13 a round.
    EXPECT_EQ(point.x.points, (std::vector<std::int32_t>{8, 18, 36, 38}));
    EXPECT_EQ(point.y.points, (std::vector<std::int32_t>{9, 19, 38, 39}));
    EXPECT_EQ(move.x.points, (std::vector<std::int32_t>{800, 1800, 3600, 3800}));
    EXPECT_EQ(move.y.points, (std::vector<std::int32_t>{900, 1900, 3800, 3900}));
    EXPECT_EQ(move.z.points, std::vector<std::int32_t>{0});
}

}  // namespace

}  // namespace move_anchor_events_test
