/*
 * Tests the on-screen handles that the move filter adds to an anchor list. The fixture puts the
 * filter on an object with three sections; pass sets the position to frame 45, applies the
 * filter's move to the placement by hand and then calls anchorPass. The tests pick the resulting
 * items by kind and check their points, flags and places. Tracks are set before pass, and items
 * pile up in the shared list unless it is cleared.
 */
#include "effect/filter/BasicMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../AnchorFrame.h"
#include "../MovementModes.h"
#include "effect/movement/MovementLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/AnchorList.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using Anchor::AnchorItem;
using Platform::Math::Vector4;

// The point value expected on the handle of the current position, far from the section handles' 0
// to 3.
constexpr std::int32_t kEvery = 100000000;

class BasicMoveAnchorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The modes are registered before a test parses a track that names one, and TearDown
        // resets the lookup so that they do not leak into other tests.
        TestSupport::addMovementModes();
        // Three sections: points at frames 0, 30, 60 and 90.
        object = std::make_shared<Edit::Object>(0, 0, 90);
        object->frame.sectionOffsets = {30, 60};
        object->effects.list = {std::make_shared<TestSupport::PlainEffect>(Effect::EffectKind::Input),
                                std::make_shared<TestSupport::PlainEffect>(Effect::EffectKind::Output), move};
        context.object = object;
        context.scene = &scene;
        context.anchors = &anchors;
        scene.view.focusObject = object;
    }
    void TearDown() override { Effect::MovementLookup::reset(); }

    // The pass at frame 45, after the filter moved the placement from (100, 200, 0).
    void pass()
    {
        context.frame = 45;
        context.time = 45.0;
        // The section time has to match frame 45 before getValue reads the tracks below.
        context.updateSectionTime();
        context.view.position[0] = static_cast<float>(100.0 + move->x.getValue(context));
        context.view.position[1] = static_cast<float>(200.0 + move->y.getValue(context));
        context.view.position[2] = static_cast<float>(move->z.getValue(context));
        // The placement must already contain the move here. From x = 115 with a current move of
        // 15, the handle of point 0 is expected at 100 + 0, so the pass has to swap the current
        // move for each point's own.
        move->anchorPass(context, 64, 48);
    }

    // Returns pointers to items, so use them before anchors is cleared or filled again.
    std::vector<const AnchorItem*> ofKind(std::int32_t kind) const { return TestSupport::anchorsOfKind(anchors, kind); }

    static void expectPoint(const Vector4& got, float x, float y, float z)
    {
        EXPECT_FLOAT_EQ(got.x, x);
        EXPECT_FLOAT_EQ(got.y, y);
        EXPECT_FLOAT_EQ(got.z, z);
        EXPECT_FLOAT_EQ(got.w, 1.0f);
    }

    Edit::Scene scene{1, 1};
    std::shared_ptr<Effect::BasicMove> move = std::make_shared<Effect::BasicMove>();
    std::shared_ptr<Edit::Object> object;
    Anchor::AnchorList anchors;
    Render::RenderVideoTargetObject context;
};

TEST_F(BasicMoveAnchorTest, AMovingTrackOfTheFocusedObjectGetsSectionHandlesAndAPath)
{
    // X moves through one value for each of the four points while Y stays at 5, so handles differ
    // in x and share y = 205.
    move->x.fromString("0,10,20,30,直線移動,0");
    move->y.fromString("5");
    pass();
    const auto points = ofKind(9);
    ASSERT_EQ(points.size(), 5u);
    // The current point: X at 45 lies halfway between 10 and 20.
    const AnchorItem& current = *points[0];
    EXPECT_EQ(current.point, kEvery);
    EXPECT_EQ(current.flags, 0x20008000u);
    expectPoint(current.start, 115.0f, 205.0f, 0.0f);
    expectPoint(current.current, 115.0f, 205.0f, 0.0f);
    EXPECT_EQ(current.effect.lock(), move);
    EXPECT_EQ(current.object.lock(), object);
    // One handle per point, each at its exact value.
    const float xs[4] = {0, 10, 20, 30};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const AnchorItem& section = *points[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(section.point, i);
        EXPECT_EQ(section.flags, 0x88000u);
        expectPoint(section.start, 100.0f + xs[i], 205.0f, 0.0f);
    }
    EXPECT_EQ(ofKind(3).size(), 1u);  // the marker at the current point
    // The path: 32 samples a section plus the two inner points, through every section handle.
    const auto path = ofKind(12);
    ASSERT_EQ(path.size(), 1u);
    const auto& line = path[0]->line;
    // 32 steps on each of 3 sections plus the closing point make 97, and the two inner points
    // bring it to 99.
    ASSERT_EQ(line.size(), 32u * 3 + 1 + 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vector4 at = points[static_cast<std::size_t>(i + 1)]->screen;
        // The comparison is exact on all four coordinates: the path must contain the handle's very
        // position, not just a sample near it.
        const bool onLine = std::any_of(line.begin(), line.end(), [&](const Vector4& p) {
            return p.x == at.x && p.y == at.y && p.z == at.z && p.w == at.w;
        });
        EXPECT_TRUE(onLine);
    }
    // The handles moved the time and the placement; the pass puts both back, so the output's
    // handles that follow still find the filter's move in the placement.
    EXPECT_EQ(context.frame, 45);
    EXPECT_EQ(context.time, 45.0);
    EXPECT_FLOAT_EQ(context.view.position[0], 115.0f);
    EXPECT_FLOAT_EQ(context.view.position[1], 205.0f);
}

// The whole list is counted, so a still track must add neither a marker nor a path beside its one
// handle.
TEST_F(BasicMoveAnchorTest, AStillTrackGetsTheCurrentHandleOnlyAndOtherObjectsNone)
{
    struct Case {
        const char* name;
        const char* x;
        bool focused;
        std::uint32_t flags;
    };
    // A filter shows handles only on the focused object.
    const Case cases[] = {
        {"still, focused", "7", true, 0x8000u},
        {"still, not focused", "7", false, 0u},
        {"moving, not focused", "0,10,20,30,直線移動,0", false, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one list, so leftovers from the case before would spoil the counts.
        anchors.clear();
        move->x.fromString(c.x);
        scene.view.focusObject = c.focused ? object : nullptr;
        pass();
        if (!c.focused) {
            EXPECT_TRUE(anchors.getItems().empty());
            continue;
        }
        ASSERT_EQ(anchors.getItems().size(), 1u);
        const AnchorItem& only = anchors.getItems()[0];
        EXPECT_EQ(only.kind, 9);
        EXPECT_EQ(only.point, kEvery);
        EXPECT_EQ(only.flags, c.flags);
        expectPoint(only.start, static_cast<float>(100.0 + move->x.getValue(context)), 200.0f, 0.0f);
    }
}

// With three values on four points the inner handles are dropped. The last one carries point 3,
// the object's last, not the track's index 2, and sits at 100 + 30.
TEST_F(BasicMoveAnchorTest, ATrackNotMatchingTheSectionsKeepsOnlyItsEnds)
{
    move->x.fromString("0,10,30,直線移動,0");  // three points on four
    pass();
    const auto points = ofKind(9);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1]->point, 0);
    expectPoint(points[1]->start, 100.0f, 200.0f, 0.0f);
    EXPECT_EQ(points[2]->point, 3);
    expectPoint(points[2]->start, 130.0f, 200.0f, 0.0f);
}

}  // namespace
