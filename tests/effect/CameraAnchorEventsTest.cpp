/*
 * Sends anchor records to a camera effect and checks how its handle answers mouse drags and button
 * presses. The fixture supplies the camera, its object and a preview view, and answers the
 * keyboard and free-view hooks from its fields held and freeView, so a test sets these before it
 * sends an event. Results come back in the points of the camera's items, in the record, whose
 * values and cursor change in place, and in free view in the scene's camera. Orbit, pan and dolly
 * are compared with a Python script, the rest with fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MovementModes.h"
#include "PythonReference.h"
#include "core/EventService.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/CameraControl.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/AnchorItemParam.h"

namespace camera_anchor_events_test {

namespace {

using Anchor::AnchorItemParam;
using Effect::CameraControl;
using Effect::EffectItemNumber;
using Platform::Math::Matrix;

// Takes the place of a point index in a record; the cases below accept it only while each item
// holds a single value.
constexpr std::int32_t kCameraEvery = 100000000;
constexpr int kShiftKey = 16;
constexpr int kControlKey = 17;

// A camera object from frame 0 to 90 with section points at 30 and 60 (point indices 0 to 3).
class CameraAnchorEventsTest : public ::testing::Test {
protected:
    CameraAnchorEventsTest()
    {
        // The lookup is reached through static calls and outlives the fixture, so the modes added
        // here are paired with the reset in the destructor.
        TestSupport::addMovementModes();
        object->frame.sectionOffsets = {30, 60};
        object->effects.list = {camera};
        for (EffectItemNumber* item : numbers()) {
            item->movement = Effect::MovementLookup::getNoMove();
        }
        // Both hooks read the fields at the time of the call, so a test can change them between
        // events. At most one key counts as down, and 0 matches neither Shift nor Ctrl.
        hooks->isKeyDown = [this](int key) { return key == held; };
        hooks->cameraFreeView = [this] { return freeView; };
    }
    ~CameraAnchorEventsTest() override { Effect::MovementLookup::reset(); }

    // The order is relied on: a test case names an item by its place here, so 0 is X and 4 is
    // target Y.
    std::vector<EffectItemNumber*> numbers() const
    {
        return {&camera->x, &camera->y, &camera->z, &camera->targetX, &camera->targetY, &camera->targetZ};
    }

    // A drag of the camera handle at point index 0 of the default camera: target at the origin, the
    // eye 1024 in front of it.
    AnchorItemParam drag(std::int32_t dx, std::int32_t dy) const
    {
        AnchorItemParam r;
        r.event = 4;
        r.kind = 15;
        r.flags = 0x40000000;
        r.object = object;
        r.effect = camera;
        r.view = view;
        // Places as the tests use them: 0 to 2 the target offsets, 3 to 5 the target, 6 the polar
        // angle, 7 the second angle, 8 the distance from target to eye, and 9 nonzero when the
        // target follows the camera.
        const float values[10] = {0, 0, 0, 0, 0, 0, 1.5707964f, 3.1415927f, 1024.0f, 0.0f};
        std::copy(std::begin(values), std::end(values), r.values.begin());
        r.dx = dx;
        r.dy = dy;
        return r;
    }

    // The default camera's matrix followed by a 1920 × 1080 preview's pixel mapping.
    static Matrix previewView()
    {
        Matrix pixels = Platform::Math::identity();
        // Maps -1 to 1 onto pixels with y turned over: x = -1 gives 960 - 960 = 0 and x = 1 gives
        // 1920, while y = 1 gives -540 + 540 = 0, the top row.
        pixels.m[0][0] = 960.0f;
        pixels.m[1][1] = -540.0f;
        pixels.m[3][0] = 960.0f;
        pixels.m[3][1] = 540.0f;
        return Platform::Math::multiply(CameraControl::cameraMatrix(Effect::CameraState{}, 1920.0f, 1080.0f), pixels);
    }

    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    std::shared_ptr<Edit::Object> object = std::make_shared<Edit::Object>(0, 0, 90);
    std::shared_ptr<CameraControl> camera = std::make_shared<CameraControl>();
    Matrix view = previewView();
    int held = 0;
    bool freeView = false;
};

TEST_F(CameraAnchorEventsTest, PointsAreEditableUnlessTheirValuesDoNotFitTheSections)
{
    struct Case {
        std::int32_t index;
        // Which of X, Y, Z, 目標X, 目標Y, 目標Z holds how many values.
        std::size_t item;
        std::size_t count;
        bool editable;
    };
    // Two section points make four points, so an inner point (1 or 2) needs each item to hold one
    // value or four: {1, 0, 4} passes, {1, 0, 3} does not. The ends are not that strict: with
    // three values 0 and 3 still pass, and so does 5, which lies past the last point.
    const Case cases[] = {
        {kCameraEvery, 0, 1, true}, {kCameraEvery, 0, 4, false}, {kCameraEvery, 4, 4, false}, {1, 0, 4, true},
        {1, 0, 3, false},     {2, 5, 3, false},      {2, 5, 2, false},     {0, 0, 3, true},
        {3, 2, 3, true},      {5, 1, 3, true},       {1, 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.item) + " " + std::to_string(c.count));
        for (EffectItemNumber* item : numbers()) {
            item->points = {0};
        }
        numbers()[c.item]->points.assign(c.count, 0);
        AnchorItemParam r = drag(0, 0);
        r.index = c.index;
        EXPECT_EQ(camera->canEditCameraPoint(r), c.editable);
    }
}

TEST_F(CameraAnchorEventsTest, OrbitPanAndDollyFollowTheReference)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    struct Case {
        const char* mode;
        int key;
        float polar;
        float distance;
        std::int32_t dx, dy;
    };
    // The second and third orbits start near the ends of the polar range, 0 and pi, with a drag of
    // 100 pixels, so the behaviour there is compared too.
    const Case cases[] = {
        {"orbit", 0, 1.5707964f, 1024.0f, 40, -25},   {"orbit", 0, 0.05f, 1024.0f, 7, -100},
        {"orbit", 0, 3.1f, 1024.0f, -3, 100},         {"dolly", kControlKey, 1.5707964f, 100.0f, 5, -20},
        {"dolly", kControlKey, 1.5707964f, 1024.0f, 0, 10}, {"pan", kShiftKey, 1.5707964f, 1024.0f, 30, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy));
        for (EffectItemNumber* item : numbers()) {
            item->points = {0};
        }
        held = c.key;
        AnchorItemParam r = drag(c.dx, c.dy);
        r.values[6] = c.polar;
        r.values[8] = c.distance;
        std::ostringstream arguments;
        // Nine significant digits carry a float through text unchanged, so the script starts from
        // the same values.
        arguments.precision(9);
        arguments << c.mode << " 0 0 0 " << c.polar << " " << r.values[7] << " " << c.distance << " " << c.dx << " "
                  << c.dy;
        for (const auto& row : view.m) {
            for (const float v : row) {
                arguments << " " << v;
            }
        }
        const std::string output = TestSupport::pythonOutput(source, "camera_drag.py", arguments.str());
        ASSERT_FALSE(output.empty());
        std::istringstream read(output);
        // The script prints the eye in 0 to 2, the target in 3 to 5, the two angles and the
        // distance.
        double want[9] = {};
        for (double& v : want) {
            read >> v;
        }
        EXPECT_TRUE(camera->anchorEvent(r, 0));
        EXPECT_EQ(r.cursor, 0);
        // The eye lands in X, Y, Z at the drag's point, stored to the items' step.
        EXPECT_NEAR(camera->x.getPointValueDouble(0), want[0], 0.006);
        // Items store whole hundredths (-102400 is -1024), so rounding alone can cost 0.005. The
        // record holds floats and is held to tighter limits below.
        EXPECT_NEAR(camera->y.getPointValueDouble(0), want[1], 0.006);
        EXPECT_NEAR(camera->z.getPointValueDouble(0), want[2], 0.006);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r.values[3 + i], want[3 + i], 1e-3);
        }
        EXPECT_NEAR(r.values[6], want[6], 1e-6);
        EXPECT_NEAR(r.values[7], want[7], 1e-6);
        EXPECT_NEAR(r.values[8], want[8], 1e-3);
        // Only a pan moves the target, and with it the target offsets.
        const bool pan = c.key == kShiftKey;
        EXPECT_NEAR(camera->targetX.getPointValueDouble(0), pan ? want[3] : 0.0, 0.006);
        EXPECT_NEAR(camera->targetY.getPointValueDouble(0), pan ? want[4] : 0.0, 0.006);
        // Without this a pan that moved nothing in either place would still agree.
        if (pan) {
            EXPECT_GT(std::fabs(want[3]) + std::fabs(want[4]), 1.0);
        }
    }
}

TEST_F(CameraAnchorEventsTest, InFreeViewOnlyTheScenesFreeViewCameraMoves)
{
    // Free-view drags land in the current scene of the edit service, so this test needs services
    // that the others here do without.
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    Edit::SceneView& scene = edit.getInstance()->getCurrentScene()->view;
    const auto position = scene.cameraPosition;
    const auto target = scene.cameraTarget;

    // Free view off: the items change, the scene's record does not.
    AnchorItemParam off = drag(40, 0);
    camera->anchorEvent(off, 0);
    EXPECT_NE(camera->x.points, std::vector<std::int32_t>{0});
    EXPECT_EQ(scene.cameraPosition, position);
    EXPECT_EQ(scene.cameraTarget, target);

    // Free view on: the reverse.
    freeView = true;
    for (EffectItemNumber* item : numbers()) {
        item->points = {item == &camera->z ? -102400 : 0};
    }
    AnchorItemParam on = drag(0, 0);
    // From 100 away, a dolly of -50 pixels runs into the lower limit: the distance stops at 4 and
    // the eye at z = -4. The scene's target is then written at -4 + 256 = 252, while the record's
    // target stays at 0.
    on.values[8] = 100.0f;
    held = kControlKey;
    on.dy = -50;
    camera->anchorEvent(on, 0);
    for (EffectItemNumber* item : numbers()) {
        EXPECT_EQ(item->points, std::vector<std::int32_t>{item == &camera->z ? -102400 : 0});
    }
    // Dollied to the least distance, 4 in front of the target; the target keeps 256 from the eye.
    EXPECT_NEAR(scene.cameraPosition[2], -4.0f, 1e-4f);
    EXPECT_NEAR(scene.cameraPosition[0], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(scene.cameraPosition[3], 1.0f);
    EXPECT_NEAR(scene.cameraTarget[2], 252.0f, 1e-3f);
    EXPECT_NEAR(scene.cameraTarget[0], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(on.values[8], 4.0f);
    EXPECT_FLOAT_EQ(on.values[5], 0.0f) << "the record keeps its own target";
}

TEST_F(CameraAnchorEventsTest, ARefusedDragShowsTheForbiddenCursorAndChangesNothing)
{
    camera->x.movement = Effect::MovementLookup::find(L"直線移動");
    // Three values for four points make inner point 1 uneditable, as in the {1, 0, 3} case of the
    // first test.
    camera->x.points = {0, 100, 200};
    for (const int key : {0, kShiftKey}) {
        AnchorItemParam r = drag(40, 10);
        r.index = 1;
        held = key;
        const auto values = r.values;
        // A refused drag still returns true; the cursor is what tells it from an accepted one.
        EXPECT_TRUE(camera->anchorEvent(r, 0));
        EXPECT_EQ(r.cursor, AnchorItemParam::cursorNo);
        EXPECT_EQ(r.values, values);
        EXPECT_EQ(camera->x.points, (std::vector<std::int32_t>{0, 100, 200}));
        EXPECT_EQ(camera->z.points, std::vector<std::int32_t>{-102400});
        EXPECT_EQ(camera->targetX.points, std::vector<std::int32_t>{0});
    }
    // A camera whose target follows it is refused alike.
    AnchorItemParam relative = drag(40, 10);
    relative.index = 1;
    relative.values[9] = 1.0f;
    camera->anchorEvent(relative, 0);
    EXPECT_EQ(relative.cursor, AnchorItemParam::cursorNo);
    EXPECT_EQ(camera->x.points, (std::vector<std::int32_t>{0, 100, 200}));
}

TEST_F(CameraAnchorEventsTest, ACameraWhoseTargetFollowsItMovesAsAWhole)
{
    // Ctrl dollies along the target offsets (along +z while they are 0), against the mouse.
    AnchorItemParam dolly = drag(0, -2);
    dolly.values[9] = 1.0f;
    held = kControlKey;
    camera->anchorEvent(dolly, 0);
    // Eight units a pixel, against the mouse: -2 pixels give +16, from -1024 to -1008.
    EXPECT_NEAR(camera->z.getPointValueDouble(0), -1024.0 + 16.0, 1e-9);
    dolly.values[0] = 3.0f;
    dolly.values[1] = 4.0f;
    dolly.dy = 1;
    // The offsets (3, 4, 0) have length 5, so the direction is (0.6, 0.8, 0); one pixel down moves
    // the camera by -8 along it, to -4.8 and -6.4.
    camera->anchorEvent(dolly, 0);
    EXPECT_NEAR(camera->x.getPointValueDouble(0), -8.0 * 0.6, 0.006);
    EXPECT_NEAR(camera->y.getPointValueDouble(0), -8.0 * 0.8, 0.006);

    // Without Ctrl the camera pans: the plane z = 0 follows the mouse one pixel for one unit (y down).
    for (EffectItemNumber* item : numbers()) {
        item->points = {item == &camera->z ? -102400 : 0};
    }
    held = 0;
    AnchorItemParam pan = drag(10, -4);
    pan.values[9] = 1.0f;
    camera->anchorEvent(pan, 0);
    // The camera goes the opposite way so that the picture follows the mouse: 10 pixels right move
    // it to x = -10, and 4 pixels up move it to y = 4.
    EXPECT_NEAR(camera->x.getPointValueDouble(0), -10.0, 0.006);
    EXPECT_NEAR(camera->y.getPointValueDouble(0), 4.0, 0.006);
    EXPECT_NEAR(camera->z.getPointValueDouble(0), -1024.0, 0.006);
}

TEST_F(CameraAnchorEventsTest, TheFreeViewButtonSwitchesThroughTheHook)
{
    std::vector<bool> switched;
    // The hook only records the request and leaves freeView as it is, so the test sets that field
    // itself before the second press.
    hooks->setCameraFreeView = [&](bool enable) { switched.push_back(enable); };
    hooks->setVisibleClippingObjectView = [&](bool) { ADD_FAILURE() << "the camera has no clipping button"; };
    // Only 200000001 switches, asking for the opposite of what cameraFreeView reports: true at
    // first, false once freeView is set. The other three ids also return true but must reach
    // neither hook.
    for (const std::int32_t id : {200000001, 200000000, 0, kCameraEvery}) {
        AnchorItemParam r = drag(0, 0);
        r.event = 2;
        r.index = id;
        EXPECT_TRUE(camera->anchorEvent(r, 0));
    }
    freeView = true;
    AnchorItemParam again = drag(0, 0);
    again.event = 2;
    again.index = 200000001;
    camera->anchorEvent(again, 0);
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
}

}  // namespace

}  // namespace camera_anchor_events_test
