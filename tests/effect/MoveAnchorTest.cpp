// The handles that moved objects, their point filters and the camera add to an edit-preview
// frame's anchor list, as records of kind, flags and point index, with their places on the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnchorFrame.h"
#include "MovementModes.h"
#include "effect/EffectHooks.h"
#include "effect/filter/GradationFilter.h"
#include "effect/movement/MovementLookup.h"
#include "effect/object/CameraControl.h"
#include "effect/object/FigureLoad.h"
#include "effect/object/GroupControl.h"
#include "effect/object/ObjectComposite.h"
#include "effect/object/VideoOutput.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace move_anchor_test {

using Anchor::AnchorItem;
using Effect::AnchorEffectBase;
using Platform::Math::Vector4;

// The point index of a handle that belongs to no single point. `currentPointIndex` gives it when
// the time lies between points, and the handle of a position with one fixed value carries it too,
// even on frame 0.
constexpr std::int32_t kEvery = AnchorEffectBase::everyPoint;
constexpr std::uint32_t kPoint = 0x8000;
constexpr std::uint32_t kSnap = 0x6000000;
// Holds the `kSnap` bits, so a current frame that must not snap can't be written with `kCurrent`:
// the tests spell out the bare `0x10000` for it.
constexpr std::uint32_t kCurrent = 0x10000 | kSnap;
// Shares the bit `0x2000000` with `kSnap`. The points of a filter lack that bit, which is why
// their expected records write `0x80000` alone.
constexpr std::uint32_t kSection = 0x80000 | 0x2000000;
constexpr std::uint32_t kNotFixed = 0x20000000;
constexpr std::uint32_t kOwnSize = 0x200000;
constexpr float kWidth = 200.0f;
constexpr float kHeight = 100.0f;
// The picture size that `pass` hands to every effect. Its corners lie 10 and 5 from its centre at
// 100 % zoom, and the expected corner places are built on these halves.
constexpr std::int32_t kPictureWidth = 20;
constexpr std::int32_t kPictureHeight = 10;

// The object's input: the placement is the context's.
class PlainInput final : public Effect::EffectBase {
public:
    PlainInput() : EffectBase(L"plain", Effect::EffectKind::Input, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<PlainInput>(); }
};

// A camera that sees the scene through the default camera record.
class StillCamera final : public Effect::EffectBase, public Render::CameraTransform {
public:
    // Both an effect and a `CameraTransform`: as an effect it can sit in an object's list, and the
    // pass reaches the camera functions through the object in `context.view.camera`.
    StillCamera() : EffectBase(L"still camera", Effect::EffectKind::Control, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return std::make_shared<StillCamera>(); }
    Platform::Math::Matrix getViewProjectionMatrix(const Render::RenderVideoTargetObject&) override
    {
        return Effect::CameraControl::cameraMatrix(Effect::CameraState{}, kWidth, kHeight);
    }
    // Eye plus direction gives the origin: -1024 + 1024 = 0 in z. The expected axis value in the
    // camera test is worked out from this eye, so the two must change together.
    Vector4 getEye(const Render::RenderVideoTargetObject&) override { return {0.0f, 0.0f, -1024.0f, 1.0f}; }
    Vector4 getDirection(const Render::RenderVideoTargetObject&) override { return {0.0f, 0.0f, 1024.0f, 0.0f}; }
    float getTilt(const Render::RenderVideoTargetObject&) override { return 0.0f; }
    // Keeps the last point it was given, which is how a test learns what the pass reported to the
    // camera.
    void setMarker(const Render::RenderVideoTargetObject&, const Vector4& point) override { marker = point; }
    Vector4 marker;
};

struct Record {
    std::int32_t kind;
    std::uint32_t flags;
    std::int32_t index;
    // Comparing whole vectors of records with this checks count, order and all three fields at
    // once, so the expected lists also fix the order in which a pass adds its handles.
    bool operator==(const Record&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of `Record`. A
// failed comparison then shows the flags in hexadecimal, as in `{3, 0x0, 0}`; the stream goes back
// to decimal before the index.
void PrintTo(const Record& r, std::ostream* out)
{
    *out << "{" << r.kind << ", 0x" << std::hex << r.flags << std::dec << ", " << r.index << "}";
}

// Where a clip-space point shows on the preview, -1 .. 1 across.
std::array<float, 2> ndc(const Vector4& clip)
{
    // The divide by w puts points seen through a camera and points drawn flat on the same scale,
    // so one set of expected places serves both. A point with w = 0 has no place here.
    return {clip.x / clip.w, clip.y / clip.w};
}

// A point of the plane z = 0 as the screen matrix of a 200 × 100 scene shows it.
std::array<float, 2> planePoint(float x, float y)
{
    // Scene y runs down and clip y runs up, hence the minus sign. The object's usual place (40,
    // -10) gives 80 / 200 = 0.4 and 20 / 100 = 0.2, right of and above the middle.
    return {2.0f * x / kWidth, -2.0f * y / kHeight};
}

// One pixel is 0.01 across and 0.02 down in these units, so the tolerance of 1e-5 is a thousandth
// of a pixel or less.
void expectAt(const Vector4& clip, std::array<float, 2> expected)
{
    const auto got = ndc(clip);
    EXPECT_NEAR(got[0], expected[0], 1e-5);
    EXPECT_NEAR(got[1], expected[1], 1e-5);
}

// Holds one output at (40, -10), one object, the scene and the context that ties them together. A
// test changes these, calls `pass` and reads `anchors`. The context points into the fixture's own
// scene and list.
class MoveAnchorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Goes in before any test parses a value that names a movement, such as "直線移動". The
        // registration is shared beyond the fixture, so `TearDown` resets it.
        TestSupport::addMovementModes();
        output = std::make_shared<Effect::VideoOutput>();
        output->x.fromString("40");
        output->y.fromString("-10");
        scene.width = static_cast<std::int32_t>(kWidth);
        scene.height = static_cast<std::int32_t>(kHeight);
        // Needs `output` to exist, since it goes into the new object's effect list.
        place({});
        // The hooks are read when a pass runs, so a test may change `shown` or `section` at any
        // time before it. They capture the fixture, which ends with the test, and so `TearDown`
        // has to clear them.
        Effect::effectHooks().propertyObject = [this] { return shown; };
        Effect::effectHooks().currentSectionIndex = [this] { return section; };
    }
    void TearDown() override
    {
        Effect::effectHooks().propertyObject = nullptr;
        Effect::effectHooks().currentSectionIndex = nullptr;
        Effect::MovementLookup::reset();
    }

    // The object from frame 0 to 90 with section points at the offsets, focused.
    void place(std::vector<std::int32_t> offsets)
    {
        // Each call makes a new object. A pointer taken from the earlier one, such as `shown`, has
        // to be set again afterwards, and effects pushed onto the earlier object's list are gone.
        object = std::make_shared<Edit::Object>(0, 0, 90);
        object->frame.sectionOffsets = std::move(offsets);
        object->effects.list = {std::make_shared<PlainInput>(), output};
        // Gives focus to the new object, so a test of an unfocused one must take the focus away
        // after this call.
        scene.view.focusObject = object;
        // Sets the object, scene and list and leaves the context's flags and view alone. A test
        // that wants those back at their defaults assigns a new context first and calls this
        // second; the other way round the three pointers would be lost.
        context.object = object;
        context.scene = &scene;
        context.anchors = &anchors;
    }

    void pass(std::int32_t frame, Effect::EffectBase& effect)
    {
        // Without this the records of the earlier pass would stand before the new ones, and both
        // the counts and the fixed item positions in the tests would be off.
        anchors.clear();
        context.frame = frame;
        context.time = frame;
        // Follows the frame and time because it works out the section from them; the point index
        // that the handles carry depends on it.
        context.updateSectionTime();
        effect.anchorPass(context, kPictureWidth, kPictureHeight);
    }

    // The records of every handle but the path's line and dots.
    std::vector<Record> handles() const
    {
        // Keeps the list's order. The line (kind 12) and the dots (kind 13) are left out because a
        // path has dozens of them; tests count those through `ofKind`.
        std::vector<Record> found;
        for (const AnchorItem& item : anchors.getItems()) {
            if (item.kind != 12 && item.kind != 13) {
                found.push_back({item.kind, item.flags, item.point});
            }
        }
        return found;
    }

    // The pointers refer to items of `anchors`, so what they show must be read before the next
    // `pass` clears the list.
    std::vector<const AnchorItem*> ofKind(std::int32_t kind) const { return TestSupport::anchorsOfKind(anchors, kind); }

    Edit::Scene scene{1, 1};
    std::shared_ptr<Effect::VideoOutput> output;
    std::shared_ptr<Edit::Object> object;
    // What the `propertyObject` hook answers. Null stands for no object in the panel, and then the
    // rotation ball and the corner handles are missing. It does not own the object.
    const Edit::Object* shown = nullptr;
    // Stays 0 throughout these tests, which is why the ball and the corners are expected at point
    // 0.
    std::int32_t section = 0;
    Anchor::AnchorList anchors;
    Render::RenderVideoTargetObject context;
};

// Takes the list by value and returns it longer, so it can wrap a literal list inside a table of
// cases.
std::vector<Record> repeat(std::vector<Record> records, Record record, int count)
{
    records.insert(records.end(), static_cast<std::size_t>(count), record);
    return records;
}

// The records, then the four corner handles of a frame that turns (0x100000), each with its
// corner's flags.
std::vector<Record> withCorners(std::vector<Record> records)
{
    // Each value already has the `kPoint` bit, 0x8000, so the first corner's flags come to
    // 0x1080A0. The order matters, as the lists are compared item by item.
    for (const std::uint32_t corner : {0x80A0u, 0x80C0u, 0x8120u, 0x8140u}) {
        records.push_back({6, 0x100000u | corner, 0});
    }
    return records;
}

// Runs the output's pass once per case and compares the handles in order, then the number of path
// dots and the length of the path's line.
TEST_F(MoveAnchorTest, HandlesAcrossFocusFixedMovingAndWholeObjectItems)
{
    struct Case {
        const char* name;
        const char* x;
        std::vector<std::int32_t> offsets;
        bool focused;
        bool shownInPanel;
        std::int32_t frame;
        std::vector<Record> expected;
        // Path samples (kind 13 every fourth) and line points; 0 without a path.
        int markers;
        // Three sections of 32 steps make 97 samples, and the line has two points more, 99. Every
        // fourth sample from 0 to 96 gives 25 dots. Over the whole object 64 steps make 65
        // samples, so 67 line points and 17 dots.
        std::size_t linePoints;
    };
    const std::vector<Record> frameAndDot = {{10, kPoint | kCurrent | kOwnSize, kEvery}, {2, kSnap, kEvery}};
    // The current frame gets `kNotFixed` when the position moves or the object has no focus; the
    // dot gets it just for the missing focus. Point records and the path need both movement and
    // focus. In the time-control case the current frame at 45 has no `kOwnSize`, and the inner
    // points turn from frames (kind 10) into plain points (kind 9).
    const Case cases[] = {
        {"fixed, focused", "40", {}, true, false, 45, frameAndDot, 0, 0},
        {"fixed, not focused", "40", {}, false, true, 45,
         {{10, kPoint | kCurrent | kOwnSize | kNotFixed, kEvery}, {2, kNotFixed | kSnap, kEvery}}, 0, 0},
        // The panel's section 0: the rotation ball and the four frame edges at point 0.
        {"fixed, focused, in the panel", "40", {}, true, true, 45,
         withCorners({frameAndDot[0], frameAndDot[1], {5, kPoint | 0x80000, 0}}), 0, 0},
        // Two inner points: a frame at each of the four points, 32 samples a section.
        {"moving, focused", "0,10,20,30,直線移動,0", {30, 60}, true, false, 45,
         repeat({{10, kPoint | kCurrent | kOwnSize | kNotFixed, kEvery}, {2, kSnap, kEvery},
                 {10, kPoint | kSection | kOwnSize, 0}, {10, kPoint | kSection | kOwnSize, 1},
                 {10, kPoint | kSection | kOwnSize, 2}},
                {10, kPoint | kSection | kOwnSize, 3}, 1),
         25, 32 * 3 + 1 + 2},
        {"moving, not focused", "0,10,20,30,直線移動,0", {30, 60}, false, false, 45,
         {{10, kPoint | kCurrent | kOwnSize | kNotFixed, kEvery}, {2, kNotFixed | kSnap, kEvery}}, 0, 0},
        // Two values over the whole object: only the ends have handles, 64 intervals of path.
        {"whole object", "0,30,直線移動,4", {30, 60}, true, false, 45,
         {{10, kPoint | kCurrent | kOwnSize | kNotFixed, kEvery}, {2, kSnap, kEvery},
          {10, kPoint | kSection | kOwnSize, 0}, {10, kPoint | kSection | kOwnSize, 3}},
         17, 65 + 2},
        // A time-control movement sizes only at the object's ends; between points no size flags.
        {"time-control movement", "0,10,20,30,直線移動(時間制御),0", {30, 60}, true, false, 45,
         {{10, kPoint | kCurrent | kNotFixed, kEvery}, {2, kSnap, kEvery}, {10, kPoint | kSection | kOwnSize, 0},
          {9, kSection | kPoint, 1}, {9, kSection | kPoint, 2}, {10, kPoint | kSection | kOwnSize, 3}},
         25, 32 * 3 + 1 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole-object items: X, Y and Z share the movement and its flag, as a linked group does.
        const bool whole = std::string(c.name) == "whole object";
        output->x.fromString(c.x);
        // Y and Z get two equal values, so they carry the same movement and flag as X yet stay at
        // -10 and 0 through the whole object.
        output->y.fromString(whole ? "-10,-10,直線移動,4" : "-10");
        output->z.fromString(whole ? "0,0,直線移動,4" : "0");
        place(c.offsets);
        scene.view.focusObject = c.focused ? object : nullptr;
        // Read after `place`, which has just replaced the object; a pointer taken before it would
        // refer to the old one.
        shown = c.shownInPanel ? object.get() : nullptr;
        pass(c.frame, *output);
        EXPECT_EQ(handles(), c.expected);
        EXPECT_EQ(ofKind(13).size(), static_cast<std::size_t>(c.markers));
        const auto lines = ofKind(12);
        // An assertion that ends the test, because the next check reads `lines[0]`.
        ASSERT_EQ(lines.size(), c.linePoints != 0 ? 1u : 0u);
        if (c.linePoints != 0) {
            EXPECT_EQ(lines[0]->line.size(), c.linePoints);
        }
        // The pass leaves the context's time and placement as it found them.
        EXPECT_EQ(context.frame, c.frame);
        EXPECT_EQ(context.time, double(c.frame));
        EXPECT_EQ(context.view.position[0], 0.0f);
    }
}

TEST_F(MoveAnchorTest, TheFramePositionDotAndPathLieWhereThePictureIsDrawn)
{
    // Two values over 90 frames: halfway, at 45, X is 40 * 45 / 90 = 20.
    output->x.fromString("0,40,直線移動,0");
    pass(45, *output);
    // X is 20 at frame 45; the 20 × 10 picture around (20, -10).
    const auto frames = ofKind(10);
    // The current frame first, then one for each end of the movement. With no section points
    // inside the object, the last item is point 1, where X is 40.
    ASSERT_EQ(frames.size(), 3u);
    const AnchorItem& current = *frames[0];
    ASSERT_EQ(current.line.size(), 4u);
    // The outline starts at the lower left, (20 - 10, -10 + 5), and its third point is the
    // opposite corner, (20 + 10, -10 - 5).
    expectAt(current.line[0], planePoint(10.0f, -5.0f));
    expectAt(current.line[2], planePoint(30.0f, -15.0f));
    expectAt(current.screen, planePoint(20.0f, -10.0f));
    EXPECT_EQ(current.start.x, 20.0f);
    EXPECT_EQ(current.start.y, -10.0f);
    // The section handles keep each point's own value.
    expectAt(frames[2]->screen, planePoint(40.0f, -10.0f));
    EXPECT_EQ(frames[2]->start.x, 40.0f);
    expectAt(ofKind(2)[0]->screen, planePoint(20.0f, -10.0f));
    // The path runs from the first point to the last through the picture's centre.
    const auto& line = ofKind(12)[0]->line;
    expectAt(line.front(), planePoint(0.0f, -10.0f));
    expectAt(line.back(), planePoint(40.0f, -10.0f));
    expectAt(ofKind(13)[0]->screen, planePoint(0.0f, -10.0f));
}

TEST_F(MoveAnchorTest, PlacementFlagsChooseTheHandleForm)
{
    struct Case {
        const char* name;
        std::function<void(Render::RenderVideoTargetObject&)> set;
        std::vector<Record> expected;
    };
    // Each case changes one thing from the default context, whose result is a snapping frame with
    // `kOwnSize` and a snapping dot. A changed placement swaps the frame for a kind 9 point but
    // leaves the dot; `noResize` and `splitPicture` both drop `kOwnSize`; without the handle
    // options the `kSnap` bits leave both records.
    const Case cases[] = {
        {"placement changed: a point at the position", [](auto& c) { c.placementChanged = true; },
         {{9, kCurrent | kPoint, kEvery}, {2, kSnap, kEvery}}},
        {"no resize: the frame without size flags", [](auto& c) { c.noResize = true; },
         {{10, kPoint | kCurrent, kEvery}, {2, kSnap, kEvery}}},
        {"split picture: the upright frame", [](auto& c) { c.splitPicture = true; },
         {{10, kPoint | kCurrent, kEvery}, {2, kSnap, kEvery}}},
        {"no handle options: no snapping", [](auto& c) { c.handleOption1 = c.handleOption2 = false; },
         {{10, kPoint | 0x10000 | kOwnSize, kEvery}, {2, 0, kEvery}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context drops the flag of the case before it; `place` then puts back the object,
        // scene and list.
        context = Render::RenderVideoTargetObject{};
        place({});
        c.set(context);
        pass(45, *output);
        EXPECT_EQ(handles(), c.expected);
    }
    // The point sits at the position through the parent's view.
    context = Render::RenderVideoTargetObject{};
    place({});
    context.placementChanged = true;
    pass(45, *output);
    // Item 0 is the kind 9 point that stands in for the frame.
    expectAt(anchors.getItems()[0].screen, planePoint(40.0f, -10.0f));
}

TEST_F(MoveAnchorTest, TheSplitFrameStaysUprightAndTheTurnedOneTurns)
{
    // The lower left corner lies (-10, 5) from the centre. A quarter turn takes that to (-5, -10),
    // so the corner lands at (35, -20).
    output->rotationZ.fromString("90");
    pass(45, *output);
    // Turned a quarter: the 20 × 10 picture stands 10 wide and 20 high around (40, -10).
    const AnchorItem& turned = *ofKind(10)[0];
    expectAt(turned.line[0], planePoint(35.0f, -20.0f));
    context.splitPicture = true;
    pass(45, *output);
    const AnchorItem& upright = *ofKind(10)[0];
    // The rotation is still 90 here. The corners at (40 - 10, -10 + 5) and (40 + 10, -10 - 5) show
    // that a split picture's frame takes no notice of it.
    expectAt(upright.line[0], planePoint(30.0f, -5.0f));
    expectAt(upright.line[2], planePoint(50.0f, -15.0f));
}

TEST_F(MoveAnchorTest, UnderACameraTheAxesAppearAndTheMarkerFollowsTheObject)
{
    auto camera = std::make_shared<StillCamera>();
    auto cameraObject = std::make_shared<Edit::Object>(1, 0, 90);
    cameraObject->effects.list = {camera};
    context.view.camera = cameraObject;
    // Puts the object in the panel, which brings in the ball and the corners beside the axes.
    shown = object.get();
    pass(0, *output);
    // Not drawn flat: no snapping.
    const std::vector<Record> expected =
        withCorners({{10, kPoint | 0x10000 | kOwnSize, kEvery}, {2, 0, kEvery}, {5, kPoint | 0x80000, 0}, {4, 4, 0},
                     {4, 8, 0}, {4, 0x10, 0}});
    EXPECT_EQ(handles(), expected);
    EXPECT_EQ(camera->marker.x, 40.0f);
    EXPECT_EQ(camera->marker.y, -10.0f);
    EXPECT_EQ(camera->marker.w, 1.0f);
    // The x axis runs 40 to the left of the object: the default camera sees z = 0 at its pixel size.
    const AnchorItem& axis = *ofKind(4)[0];
    expectAt(axis.line[0], planePoint(40.0f, -10.0f));
    expectAt(axis.line[1], planePoint(0.0f, -10.0f));
    // The line from the eye to the object is (40, -10, 1024), and its share along x is 40 over its
    // length. One over one minus that share squared is 1 / (1 - 1600 / 1050276), about 1.0015; it
    // grows as the view comes closer to looking along the axis.
    EXPECT_NEAR(axis.values[0], 1.0f / (1.0f - std::pow(40.0f / std::hypot(40.0f, 10.0f, 1024.0f), 2.0f)), 1e-4);
    // The frame's first corner keeps the opposite one fixed; the corners lie 10 and 5 from the object.
    const AnchorItem& first = *ofKind(6)[0];
    EXPECT_FLOAT_EQ(first.start.x, 30.0f);
    EXPECT_FLOAT_EQ(first.start.y, -15.0f);
    EXPECT_FLOAT_EQ(first.values[0], 50.0f);
    EXPECT_FLOAT_EQ(first.values[1], -5.0f);
}

// A figure's picture already has the size of its input's "サイズ", which the corners resize: they
// stand where the drawing puts the picture's corners, scaled by the output's own zoom alone.
TEST_F(MoveAnchorTest, TheCornersOfAPictureSizedByItsInputLieOnItsDrawnCorners)
{
    // The input's size and the 200 × 200 picture handed to the pass agree, so a zoom of 150 must
    // give a half width of 100 * 1.5 = 150. Counting the input's size a second time would push the
    // corners past the picture.
    auto figure = std::make_shared<Effect::FigureLoad>();
    figure->size.fromString("200");
    object->effects.list = {figure, output};
    shown = object.get();
    struct Case {
        const char* zoom;
        float half;
    };
    for (const Case& c : {Case{"100", 100.0f}, Case{"150", 150.0f}, Case{"50", 50.0f}}) {
        SCOPED_TRACE(c.zoom);
        output->zoom.fromString(c.zoom);
        // Does the steps of `pass` by hand, because `pass` hands over the 20 × 10 picture.
        anchors.clear();
        context.frame = 45;
        context.time = 45;
        context.updateSectionTime();
        output->anchorPass(context, 200, 200);
        const auto corners = ofKind(6);
        // Stops the test unless all four corners are there, as the loop indexes them without a
        // check.
        ASSERT_EQ(corners.size(), 4u);
        // Counted round from the top left; each keeps the opposite corner fixed.
        const std::array<std::array<float, 2>, 4> expected = {{{40.0f - c.half, -10.0f - c.half},
                                                               {40.0f + c.half, -10.0f - c.half},
                                                               {40.0f + c.half, -10.0f + c.half},
                                                               {40.0f - c.half, -10.0f + c.half}}};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(corners[i]->start.x, expected[i][0], 1e-3);
            EXPECT_NEAR(corners[i]->start.y, expected[i][1], 1e-3);
            // Two steps round the four corners is the opposite one. At zoom 100 the first corner
            // is (-60, -110) and the point it keeps still is corner 2, (140, 90).
            EXPECT_NEAR(corners[i]->values[0], expected[(i + 2) % 4][0], 1e-3);
            EXPECT_NEAR(corners[i]->values[1], expected[(i + 2) % 4][1], 1e-3);
            // They resize the input's "サイズ".
            EXPECT_EQ(corners[i]->flags & 0x400000u, 0x400000u);
            // On the preview, on the corners of the drawn frame.
            const auto frame = ofKind(10);
            ASSERT_FALSE(frame.empty());
            const auto corner = ndc(corners[i]->screen);
            // The frame's outline starts at the lower left while the corner handles start at the
            // top left, so the two are matched by place and not by index. The tolerance is a
            // hundredth of a pixel across.
            const bool onFrame = std::any_of(frame[0]->line.begin(), frame[0]->line.end(), [&corner](const Vector4& p) {
                const auto at = ndc(p);
                return std::abs(at[0] - corner[0]) < 1e-4f && std::abs(at[1] - corner[1]) < 1e-4f;
            });
            EXPECT_TRUE(onFrame);
        }
    }
}

TEST_F(MoveAnchorTest, InsideAGroupOrCompositeTheCentreIsMarkedAndOnlyAPlanarGroupSnaps)
{
    // Both centred at (-30, 20): the object at (40, -10) inside shows at (10, 10).
    auto group = std::make_shared<Effect::GroupControl>();
    auto groupObject = std::make_shared<Edit::Object>(0, 0, 90);
    groupObject->effects.list = {group};
    // The test fills the matrices itself, since neither the group nor the composite is run. The
    // object then shows at (40 - 30, -10 + 20) = (10, 10).
    group->groupMatrix = Platform::Math::translation(-30.0f, 20.0f, 0.0f);
    // Built from the default view, so the group's shift is held in `groupMatrix` alone and is not
    // counted twice.
    group->viewMatrix = Render::RenderVideoTargetObject::getScreenMatrix({}, kWidth, kHeight);
    auto composite = std::make_shared<Effect::ObjectComposite>();
    auto compositeObject = std::make_shared<Edit::Object>(0, 0, 90);
    compositeObject->effects.list = {composite};
    Render::RenderVideoTargetObjectView compositeView;
    compositeView.position[0] = -30.0f;
    compositeView.position[1] = 20.0f;
    // The composite holds its place in several forms: this position, the local and composite
    // matrices, and a screen matrix made from the same view. They have to agree on (-30, 20), or
    // the centre and the dot would be tested against different placements.
    std::copy(compositeView.position, compositeView.position + 3, composite->position);
    composite->localMatrix = Platform::Math::translation(-30.0f, 20.0f, 0.0f);
    composite->compositeMatrix = composite->localMatrix;
    composite->screenMatrix = Render::RenderVideoTargetObject::getScreenMatrix(compositeView, kWidth, kHeight);
    auto camera = std::make_shared<StillCamera>();
    auto cameraObject = std::make_shared<Edit::Object>(1, 0, 90);
    cameraObject->effects.list = {camera};

    struct Case {
        const char* name;
        std::function<void(Render::RenderVideoTargetObject&)> set;
        std::vector<Record> expected;
        // Where the object's position dot shows.
        std::array<float, 2> dot;
    };
    // The frame has `0x10000` without the `kSnap` bits and the dot has no flags; the kind 3 record
    // marks the centre.
    const std::vector<Record> composited = {{10, kPoint | 0x10000 | kOwnSize, kEvery}, {2, 0, kEvery}, {3, 0, 0}};
    // The layer's offset of (6, -4) pixels moves the object but not the centre it turns about.
    const auto offsetLayer = [](Render::RenderVideoTargetObject& c) {
        c.view.layerMatrix = std::make_shared<Render::LayerMatrix>();
        // The matrix works in clip units and the two fields below it in pixels. 6 pixels across
        // are 2 * 6 / 200 = 12 / 200, and -4 down are 2 * 4 / 100 = 8 / 100 with the sign turned.
        c.view.layerMatrix->matrix = Platform::Math::translation(12.0f / kWidth, 8.0f / kHeight, 0.0f);
        c.view.layerMatrix->x = 6;
        c.view.layerMatrix->y = -4;
    };
    const auto inGroup = [&](Render::RenderVideoTargetObject& c, bool planar) {
        // The group is shared by the cases, so each one that uses it sets `planar` afresh.
        group->planar = planar;
        c.view.group = groupObject;
    };
    // On a moved layer the dot goes from (10, 10) to (10 + 6, 10 - 4) = (16, 6), while the loop
    // expects the centre at (-30, 20) in all cases.
    const Case cases[] = {
        {"planar group", [&](auto& c) { inGroup(c, true); },
         {{10, kPoint | kCurrent | kOwnSize, kEvery}, {2, kSnap, kEvery}, {3, 0, 0}}, planePoint(10.0f, 10.0f)},
        {"group not planar", [&](auto& c) { inGroup(c, false); }, composited, planePoint(10.0f, 10.0f)},
        {"planar group on a moved layer",
         [&](auto& c) {
             inGroup(c, true);
             offsetLayer(c);
         },
         {{10, kPoint | kCurrent | kOwnSize, kEvery}, {2, kSnap, kEvery}, {3, 0, 0}}, planePoint(16.0f, 6.0f)},
        // Drawn into the composite's picture: never snapping.
        {"object composite", [&](auto& c) { c.view.composite = compositeObject; }, composited,
         planePoint(10.0f, 10.0f)},
        {"object composite on a moved layer",
         [&](auto& c) {
             c.view.composite = compositeObject;
             offsetLayer(c);
         },
         composited, planePoint(16.0f, 6.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the group, composite and layer matrix that the case before left in the view.
        context = Render::RenderVideoTargetObject{};
        place({});
        c.set(context);
        pass(45, *output);
        EXPECT_EQ(handles(), c.expected);
        expectAt(ofKind(3)[0]->screen, planePoint(-30.0f, 20.0f));
        expectAt(ofKind(2)[0]->screen, c.dot);
    }

    // Under a camera the composite's own position carries the camera's guides, and no axis
    // handles appear.
    context = Render::RenderVideoTargetObject{};
    place({});
    context.view.composite = compositeObject;
    context.view.camera = cameraObject;
    shown = object.get();
    pass(45, *output);
    // Compared with the camera test above, the three kind 4 axis records are missing and the
    // centre record has come in.
    const std::vector<Record> expected =
        withCorners({{10, kPoint | 0x10000 | kOwnSize, kEvery}, {2, 0, kEvery}, {3, 0, 0}, {5, kPoint | 0x80000, 0}});
    EXPECT_EQ(handles(), expected);
    expectAt(ofKind(3)[0]->screen, planePoint(-30.0f, 20.0f));
    expectAt(ofKind(2)[0]->screen, planePoint(10.0f, 10.0f));
    // The marker is the composite's centre, not the (10, 10) where the object shows.
    EXPECT_EQ(camera->marker.x, -30.0f);
    EXPECT_EQ(camera->marker.y, 20.0f);
    EXPECT_EQ(camera->marker.z, 0.0f);
    EXPECT_EQ(camera->marker.w, 1.0f);
}

TEST_F(MoveAnchorTest, NothingForALockedEffectOrLayerOrAFilterOfAnUnfocusedObject)
{
    auto filter = std::make_shared<Effect::GradationFilter>();
    // Last in the list on purpose: the case that takes the effect out of its object does so with
    // `pop_back`. The local pointer keeps the filter alive for the pass that follows.
    object->effects.list.push_back(filter);
    struct Case {
        const char* name;
        std::function<void()> set;
        Effect::EffectBase* effect;
        std::size_t expected;
    };
    // The output normally adds its frame and its dot, two items, and the filter one. A lock, on
    // the effect or on its layer, brings the output down to none. A filter needs the focus and a
    // place in its object's list.
    const Case cases[] = {
        {"output", [] {}, output.get(), 2},
        {"filter of the focused object", [] {}, filter.get(), 1},
        {"filter of an unfocused object", [this] { scene.view.focusObject = nullptr; }, filter.get(), 0},
        {"locked effect", [this] { output->lock = true; }, output.get(), 0},
        {"locked layer", [this] { scene.layers.ensureLayer(0).layer->lock = true; }, output.get(), 0},
        {"effect not in its object's list", [this] { object->effects.list.pop_back(); }, filter.get(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change shared state, so focus, both locks and the effect list are put back
        // before each; without this a lock would carry over and hide what later cases test.
        scene.view.focusObject = object;
        output->lock = false;
        scene.layers.ensureLayer(0).layer->lock = false;
        // The right side is built in full before the assignment, so the plain input can be taken
        // from the very list that is being replaced.
        object->effects.list = {object->effects.list[0], output, filter};
        c.set();
        pass(45, *c.effect);
        EXPECT_EQ(anchors.getItems().size(), c.expected);
    }
}

TEST_F(MoveAnchorTest, AFilterPointHasTheStyleColourMarkerAndFollowsItsGroup)
{
    auto filter = std::make_shared<Effect::GradationFilter>();
    filter->centerX.fromString("0,10,20,30,直線移動,0");
    filter->centerY.fromString("6");
    // Comes before the filter is pushed, because it makes a new object with a list of its own.
    place({30, 60});
    object->effects.list.push_back(filter);
    pass(45, *filter);
    // The centre's X moves, so the filter has a current point and one for each of the four points
    // of the object. The current one has `kNotFixed`, and none of them snaps.
    const std::vector<Record> expected = {{7, kNotFixed | kPoint, kEvery}, {3, 0, 0},
                                          {7, 0x80000 | kPoint, 0},      {7, 0x80000 | kPoint, 1},
                                          {7, 0x80000 | kPoint, 2},      {7, 0x80000 | kPoint, 3}};
    EXPECT_EQ(handles(), expected);
    // 中心X is 15 at frame 45, on the picture drawn at (40, -10).
    const AnchorItem& current = anchors.getItems()[0];
    EXPECT_EQ(current.start.x, 15.0f);
    EXPECT_EQ(current.start.y, 6.0f);
    // The filter's centre counts from the middle of the picture: (40 + 15, -10 + 6) = (55, -4).
    expectAt(current.screen, planePoint(55.0f, -4.0f));
    EXPECT_EQ(ofKind(12).size(), 1u);
}

TEST_F(MoveAnchorTest, TheCameraHandleCarriesItsOrbitAndTheButtonItsState)
{
    auto camera = std::make_shared<Effect::CameraControl>();
    auto cameraObject = std::make_shared<Edit::Object>(0, 0, 90);
    cameraObject->effects.list = {camera};
    struct Case {
        const char* name;
        const char* x;
        std::vector<std::int32_t> offsets;
        std::int32_t frame;
        bool pending;
        std::vector<Record> expected;
    };
    // Item 0 is the dot and the camera's own handle comes last. The button, kind 1, is there just
    // when `cameraButtonPending` is set. On frame 30 the handle has index 1, as the time is on
    // that point; on frame 45 it has `kEvery`.
    const Case cases[] = {
        {"fixed, first camera", "0", {}, 45, true, {{2, 0, 0}, {1, 0x68000, 200000001}, {15, 0x40000000, kEvery}}},
        {"later camera", "0", {}, 45, false, {{2, 0, 0}, {15, 0x40000000, kEvery}}},
        // Three values on four points: not editable at the inner point 1.
        {"mismatched points", "0,10,30,直線移動,0", {30, 60}, 30, true,
         {{2, 0, 0}, {1, 0x68000, 200000001}, {15, 0x40000000, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->x.fromString(c.x);
        cameraObject->frame.sectionOffsets = c.offsets;
        scene.view.focusObject = cameraObject;
        context = Render::RenderVideoTargetObject{};
        context.scene = &scene;
        context.object = cameraObject;
        context.frame = c.frame;
        context.time = c.frame;
        context.updateSectionTime();
        // Runs the camera first, so that the context holds its view by the time the handles are
        // worked out. The anchor list is attached after it.
        camera->controlVideo(context);
        context.anchors = &anchors;
        context.cameraButtonPending = c.pending;
        context.placementChanged = true;
        pass(c.frame, *camera);
        EXPECT_EQ(handles(), c.expected);
        const AnchorItem& handle = anchors.getItems().back();
        if (c.pending) {
            // The button's first value is 2 at a point that the three values don't fit, and 1
            // otherwise.
            EXPECT_EQ(anchors.getItems()[1].values[0], std::string(c.name) == "mismatched points" ? 2.0f : 1.0f);
        }
        // From (x, 0, -1024) to the origin.
        const float eyeX = static_cast<float>(camera->x.getValue(context));
        // With X at 0 the eye is straight in front of the target: the first angle is atan2(1024,
        // 0), a quarter turn, the second is atan2(0, -1024), a half turn, and the distance is
        // 1024.
        EXPECT_FLOAT_EQ(handle.values[6], std::atan2(std::hypot(eyeX, -1024.0f), 0.0f));
        EXPECT_FLOAT_EQ(handle.values[7], std::atan2(eyeX, -1024.0f));
        EXPECT_FLOAT_EQ(handle.values[8], std::hypot(eyeX, 1024.0f));
        EXPECT_EQ(handle.values[9], 0.0f);
        // The camera looks at its target: the frame's centre.
        expectAt(handle.screen, {0.0f, 0.0f});
    }
}

TEST(AnchorRulesTest, ValueAndPointIndices)
{
    struct ValueCase {
        std::size_t count;
        std::int32_t point;
        std::int32_t inner;
        std::int32_t expected;
    };
    // Points run from 0 to the inner count plus one. A single value serves them all with index 0.
    // Point 0 or below takes the first value, and a point past the inner ones, `kEvery` included,
    // takes the last. An inner point needs as many values as there are points: with two inner
    // points, four values give point 1 index 1, but three give -1.
    const ValueCase values[] = {
        {1, 2, 2, 0},   {4, 0, 2, 0},  {4, -1, 2, 0},    {4, 1, 2, 1}, {4, 2, 2, 2},
        {3, 1, 2, -1},  {3, 3, 2, 2},  {4, 3, 2, 3},     {4, kEvery, 2, 3}, {2, 5, 0, 1},
    };
    for (const ValueCase& c : values) {
        SCOPED_TRACE(testing::Message() << c.count << " values, point " << c.point << ", " << c.inner << " inner");
        EXPECT_EQ(AnchorEffectBase::valueIndex(c.count, c.point, c.inner), c.expected);
    }
    struct PointCase {
        std::int32_t frame;
        double time;
        std::int32_t expected;
    };
    // Points at 0, 30, 60, end 90.
    auto object = std::make_shared<Edit::Object>(0, 0, 90);
    object->frame.sectionOffsets = {30, 60};
    // The time decides, and it has to fall exactly on a point: frame 60 with time 60.5 counts as
    // between points.
    const PointCase points[] = {{0, 0.0, 0}, {30, 30.0, 1}, {45, 45.0, kEvery}, {60, 60.5, kEvery}, {90, 90.0, 3}};
    for (const PointCase& c : points) {
        SCOPED_TRACE(c.frame);
        Render::RenderVideoTargetObject context;
        context.object = object;
        context.frame = c.frame;
        context.time = c.time;
        context.updateSectionTime();
        EXPECT_EQ(AnchorEffectBase::currentPointIndex(context), c.expected);
    }
    EXPECT_EQ(AnchorEffectBase::pointFrame(object->frame, 0), 0);
    EXPECT_EQ(AnchorEffectBase::pointFrame(object->frame, 2), 60);
    EXPECT_EQ(AnchorEffectBase::pointFrame(object->frame, 3), 90);
    // An index past the inner points gives the end frame, so `kEvery` ends up at 90 like point 3.
    EXPECT_EQ(AnchorEffectBase::pointFrame(object->frame, kEvery), 90);
}

TEST(AnchorRulesTest, SectionHandlesSkipInnerPointsThatTheValuesDoNotFit)
{
    // This test has no fixture, so it registers the modes and resets them at its end by itself.
    TestSupport::addMovementModes();
    std::vector<Effect::EffectItem*> owner;
    Effect::EffectItemNumber a{owner, L"a", 0.0, -100.0, 100.0, 1.0};
    Effect::EffectItemNumber b{owner, L"b", 0.0, -100.0, 100.0, 1.0};
    Effect::EffectItemNumber* const both[2] = {&a, &b};
    struct Case {
        const char* a;
        const char* b;
        std::int32_t point;
        bool fits;
    };
    // With two inner points there are four points. The largest count among the items has to be
    // four at an inner point, or one when nothing moves; the ends, 0 and 3, fit with any of these
    // counts. So "1,2,3" fails at point 1 beside a fixed value but passes at point 2 beside an
    // item with four.
    const Case cases[] = {
        {"1", "2", 1, true},
        {"1,2,3,4,直線移動,0", "2", 1, true},
        {"1,2,3,直線移動,0", "2", 1, false},
        {"1,2,3,直線移動,0", "2", 0, true},
        {"1,2,3,直線移動,0", "2", 3, true},
        // The largest count fits; the shorter item's own value index is the invalid one.
        {"1,2,3,直線移動,0", "1,2,3,4,直線移動,0", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b << " at " << c.point);
        a.fromString(c.a);
        b.fromString(c.b);
        EXPECT_EQ(AnchorEffectBase::fitsSections(both, c.point, 2), c.fits);
    }
    Effect::MovementLookup::reset();
}

TEST_F(MoveAnchorTest, SizeFlagsAndResizingWithAndWithoutTimeControlMovements)
{
    struct Case {
        const char* name;
        const char* zoom;
        const char* x;
        std::int32_t frame;
        std::uint32_t flags;
        bool resize;
    };
    // Points at 0, 30, 60 and 90.
    const Case cases[] = {
        {"fixed size between points", "100", "40", 45, kOwnSize, true},
        {"moving size between points", "100,110,120,130,直線移動,0", "40", 45, 0, true},
        {"moving size on a point", "100,110,120,130,直線移動,0", "40", 30, kOwnSize, true},
        {"size on three of four points, inner point", "100,110,130,直線移動,0", "40", 30, 0, true},
        {"size on three of four points, end", "100,110,130,直線移動,0", "40", 90, kOwnSize, true},
        {"time control, on an inner point", "100", "0,10,20,30,直線移動(時間制御),0", 30, 0, false},
        {"time control, first frame", "100", "0,10,20,30,直線移動(時間制御),0", 0, kOwnSize, true},
        {"time control, last frame", "100", "0,10,20,30,直線移動(時間制御),0", 90, kOwnSize, true},
    };
    place({30, 60});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        output->zoom.fromString(c.zoom);
        output->x.fromString(c.x);
        // Sets the time without `pass`, because the two functions are asked directly and no
        // handles are needed.
        context.frame = c.frame;
        context.time = c.frame;
        context.updateSectionTime();
        EXPECT_EQ(output->getSizeFlags(context), c.flags);
        EXPECT_EQ(output->canResizeHere(context), c.resize);
    }
    // The context is still on frame 90, where the last case allowed both, so the change to none
    // comes from `noResize` alone.
    context.noResize = true;
    EXPECT_EQ(output->getSizeFlags(context), 0u);
    EXPECT_FALSE(output->canResizeHere(context));
}

}  // namespace move_anchor_test
