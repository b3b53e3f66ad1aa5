// The anchor list's add operations: what each kind records, and the points behind the view.
#include "render/AnchorList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace anchor_list_test {

using Anchor::AnchorItem;
using Anchor::AnchorList;
using Platform::Math::Matrix;
using Platform::Math::Vector4;

// A point (x, y, z, 1) lands at (x, y, 1, z): w / z - 1 = z - 1, so the near plane is z = 1
// and the eye sits at the origin.
Matrix depthMatrix()
{
    // Points multiply from the left as rows: m[2][3] copies z into w and m[3][2] copies the
    // point's w of 1 into z, so (2, 3, 4, 1) becomes (2, 3, 1, 4). The two zeros clear the
    // diagonal terms that would otherwise mix z and w back into themselves; x and y pass through
    // unchanged.
    Matrix m;
    m.m[2][2] = 0.0f;
    m.m[2][3] = 1.0f;
    m.m[3][2] = 1.0f;
    m.m[3][3] = 0.0f;
    return m;
}

// Compares the four components before any division by w. The checks are EXPECT, so one call
// reports each wrong component, but the failure names a line in here; loops add SCOPED_TRACE to
// show which case it came from.
void expectClip(const Vector4& got, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
    EXPECT_FLOAT_EQ(got.w, w);
}

// GoogleTest builds a new fixture for each test, so the list starts empty there. Inside a test the
// loops must call clear() themselves before counting items.
class AnchorListTest : public ::testing::Test {
protected:
    AnchorList list;
    // Object and effect stay null, so the add operations called here have to work without anything
    // behind these pointers.
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    Matrix matrix = depthMatrix();
};

TEST_F(AnchorListTest, PointHandlesAddTheirFlagAndPointsBehindTheViewGiveTheEmptyHandle)
{
    // The builder is listed apart from the kind because two of them, Filter and Script, both
    // record kind 7.
    enum class Builder { Position, Filter, Script, SmallScript, Rotation };
    struct Case {
        const char* name;
        Builder builder;
        int kind;
        float z;
        bool added;
    };
    // The margin w / z - 1 equals the case's z minus 1: 4 gives 3 and is kept, 1 gives 0 and is
    // refused, 0.5 gives -0.5 and -3 gives -4. The near plane itself therefore counts as behind
    // the view.
    const Case cases[] = {
        {"kind 9 in front", Builder::Position, 9, 4.0f, true},
        {"kind 7 in front", Builder::Filter, 7, 4.0f, true},
        {"script point in front", Builder::Script, 7, 4.0f, true},
        {"small script point in front", Builder::SmallScript, 8, 4.0f, true},
        {"rotation ring in front", Builder::Rotation, 5, 4.0f, true},
        {"kind 9 on the near plane", Builder::Position, 9, 1.0f, false},
        {"kind 7 between eye and near plane", Builder::Filter, 7, 0.5f, false},
        {"kind 9 behind the eye", Builder::Position, 9, -3.0f, false},
        {"script point on the near plane", Builder::Script, 7, 1.0f, false},
        {"script point behind the eye", Builder::Script, 7, -3.0f, false},
        {"small script point between eye and near plane", Builder::SmallScript, 8, 0.5f, false},
        {"rotation ring behind the eye", Builder::Rotation, 5, -3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.clear();
        const Vector4 at{2.0f, 3.0f, c.z, 1.0f};
        // A pointer, since the add operations return references and a reference could not be set
        // from inside the switch.
        AnchorItem* added = nullptr;
        switch (c.builder) {
        case Builder::Position:
            added = &list.addPointType9(object, effect, 5, at, matrix, 0x10000);
            break;
        case Builder::Filter:
            added = &list.addFilterPoint(object, effect, 5, at, matrix, 0x10000);
            break;
        case Builder::Script:
            added = &list.addPointType7(object, effect, 5, at, matrix, 0x10000);
            break;
        case Builder::SmallScript:
            added = &list.addPointType8(object, effect, 5, at, matrix, 0x10000);
            break;
        case Builder::Rotation:
            added = &list.addRotationBall(object, effect, 5, at, matrix, 0x10000);
            break;
        }
        AnchorItem& item = *added;
        // This has to be an ASSERT: the code below reads item 0, which does not exist if the add
        // was refused by mistake.
        ASSERT_EQ(list.getItems().size(), c.added ? 1u : 0u);
        // A refused point still returns a usable reference, recognisable by kind 0, so callers can
        // write to it without a check.
        if (!c.added) {
            EXPECT_EQ(item.kind, 0);
            continue;
        }
        // The returned reference is the stored element itself, so what a caller changes through it
        // afterwards ends up in the list.
        EXPECT_EQ(&item, &list.getItems()[0]);
        EXPECT_EQ(item.kind, c.kind);
        // Every pickable point offers its tooltip.
        EXPECT_EQ(item.flags, 0x10000 | AnchorList::pointFlag);
        EXPECT_EQ(item.point, 5);
        expectClip(item.screen, 2.0f, 3.0f, 1.0f, c.z);
    }
}

TEST_F(AnchorListTest, TheEmptyHandleIsEmptiedForEachCaller)
{
    // With z = 0 the matrix gives w = 0 and a margin of -1, so this add is refused and returns the
    // shared empty handle. The writes below play a caller that fills in its handle without looking
    // at the kind.
    AnchorItem& first = list.addItem(15, object, effect, 0, {0.0f, 0.0f, 0.0f, 1.0f}, matrix, 0x40000000);
    first.kind = 99;
    first.values[3] = 7.0f;
    // Refused as well, with a margin of -0.5. Both references name one object, so the 99 and the 7
    // must be wiped here or they would leak into the next caller's handle.
    AnchorItem& second = list.addPositionDot(object, effect, 0, {0.0f, 0.0f, 0.5f, 1.0f}, matrix, 0);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.kind, 0);
    EXPECT_EQ(second.values[3], 0.0f);
    EXPECT_TRUE(list.getItems().empty());
}

TEST_F(AnchorListTest, DotsMarkersAndButtons)
{
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    list.addPositionDot(object, effect, 3, {1.0f, 1.0f, 2.0f, 1.0f}, matrix, 0x20000000);
    // The optional colour decides the kind: null records the same kind 2 as a position dot, a
    // given colour records kind 3 and is kept with the item.
    list.addMarker(object, effect, {1.0f, 1.0f, 2.0f, 1.0f}, matrix, nullptr);
    list.addMarker(object, effect, {1.0f, 1.0f, 2.0f, 1.0f}, matrix, colour);
    // Path markers take a point that is already in clip space, so no matrix is passed. The first
    // has margin 3 / 1 - 1 = 2 and is kept; the second has -0.5 and is dropped, which is why six
    // calls leave five items.
    list.addPathMarker(effect, {0.5f, 0.5f, 1.0f, 3.0f});
    list.addPathMarker(effect, {0.5f, 0.5f, 1.0f, 0.5f});
    // A button has no position and so cannot be refused for depth. Its third argument is stored as
    // the point and its fourth as values[0].
    list.addButton(object, effect, 200000001, 2);
    const auto& items = list.getItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].kind, 2);
    EXPECT_EQ(items[0].flags, 0x20000000u);
    EXPECT_EQ(items[0].point, 3);
    EXPECT_EQ(items[1].kind, 2);
    EXPECT_EQ(items[2].kind, 3);
    EXPECT_EQ(items[2].colour[1], 0.5f);
    EXPECT_EQ(items[3].kind, 13);
    expectClip(items[3].screen, 0.5f, 0.5f, 1.0f, 3.0f);
    EXPECT_EQ(items[4].kind, 1);
    EXPECT_EQ(items[4].flags, 0x68000u);
    EXPECT_EQ(items[4].point, 200000001);
    EXPECT_EQ(items[4].values[0], 2.0f);
    EXPECT_EQ(items[4].values[1], 32.0f);
    EXPECT_EQ(items[4].values[2], 32.0f);
}

TEST_F(AnchorListTest, APolylineIsCutWhereItPassesBehindTheView)
{
    // Clip points: w / z - 1 is 1, 1, -1, -1, 3 along the line.
    list.addPolyline(effect,
                     {{0.0f, 0.0f, 1.0f, 2.0f}, {1.0f, 0.0f, 1.0f, 2.0f}, {3.0f, 0.0f, 1.0f, 0.0f},
                      {4.0f, 0.0f, 1.0f, 0.0f}, {6.0f, 0.0f, 1.0f, 4.0f}},
                     true);
    const auto& items = list.getItems();
    // The margins change sign twice, so one line becomes two items: the first two points with a
    // cut, then a cut with the last point. The stretch between the third and fourth points lies
    // wholly behind and leaves nothing.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, 11);
    ASSERT_EQ(items[0].line.size(), 3u);
    // Halfway from (1, w 2) to (3, w 0) lies on the near plane.
    expectClip(items[0].line[2], 2.0f, 0.0f, 1.0f, 1.0f);
    // The piece that comes back into view begins with its cut point. The margins -1 and 3 put the
    // cut at 1 / (1 + 3) = 0.25, so x = 4 + 0.25 * 2 = 4.5 and w = 0.25 * 4 = 1.
    ASSERT_EQ(items[1].line.size(), 2u);
    // A quarter of the way from (4, w 0) to (6, w 4).
    expectClip(items[1].line[0], 4.5f, 0.0f, 1.0f, 1.0f);
    expectClip(items[1].line[1], 6.0f, 0.0f, 1.0f, 4.0f);

    list.clear();
    // Both margins are negative, -0.5 and -0.8, so no piece survives and the caller gets the empty
    // handle.
    AnchorItem& none = list.addPolyline(effect, {{0.0f, 0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 1.0f, 0.2f}}, false);
    EXPECT_EQ(none.kind, 0);
    EXPECT_TRUE(list.getItems().empty());
}

TEST_F(AnchorListTest, AQuadrilateralIsClippedAtTheNearPlane)
{
    // Two corners at depth 3, two at depth -1 (behind the eye).
    const std::array<Vector4, 4> corners = {Vector4{-1.0f, 1.0f, 3.0f, 1.0f}, Vector4{-1.0f, -1.0f, 3.0f, 1.0f},
                                            Vector4{1.0f, -1.0f, -1.0f, 1.0f}, Vector4{1.0f, 1.0f, -1.0f, 1.0f}};
    AnchorItem& quad = list.addQuad(object, effect, 2, corners, matrix, 0x10000);
    EXPECT_EQ(quad.kind, 10);
    EXPECT_EQ(quad.point, 2);
    // The outline offers its tooltip.
    EXPECT_EQ(quad.flags, 0x10000u | AnchorList::pointFlag);
    // Two corners are kept and the outline crosses the near plane twice, once going out from the
    // second corner to the third and once coming back from the fourth to the first. The points
    // stay in outline order.
    ASSERT_EQ(quad.line.size(), 4u);
    expectClip(quad.line[0], -1.0f, 1.0f, 1.0f, 3.0f);
    expectClip(quad.line[1], -1.0f, -1.0f, 1.0f, 3.0f);
    // Margins 2 and -2: the cut is halfway, where w = 1.
    expectClip(quad.line[2], 0.0f, -1.0f, 1.0f, 1.0f);
    expectClip(quad.line[3], 0.0f, 1.0f, 1.0f, 1.0f);

    list.clear();
    // Every corner has margin -0.5, so clipping leaves no outline and no item may be added.
    const std::array<Vector4, 4> behind = {Vector4{-1.0f, 1.0f, 0.5f, 1.0f}, Vector4{-1.0f, -1.0f, 0.5f, 1.0f},
                                           Vector4{1.0f, -1.0f, 0.5f, 1.0f}, Vector4{1.0f, 1.0f, 0.5f, 1.0f}};
    EXPECT_EQ(list.addQuad(object, effect, 2, behind, matrix, 0).kind, 0);
    EXPECT_TRUE(list.getItems().empty());
}

TEST_F(AnchorListTest, ASegmentKeepsTheFactorOfItsAxisSeenFromTheEye)
{
    struct Case {
        const char* name;
        Vector4 direction;
        float factor;
    };
    // Gives the direction (0.707, 0, 0.707) unit length, at 45 degrees to the line of sight.
    const float diagonal = std::sqrt(0.5f);
    // The eye is at 0 and the origin straight ahead, so the line of sight is (0, 0, 1). With d the
    // direction's share along it, the expected factors follow 1 / (1 - d * d): d = 0 gives 1, d *
    // d = 0.5 gives 2, and d = 1 would divide by zero, so the bound applies.
    const Case cases[] = {
        {"across the view", {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f},
        {"half out of the view plane", {diagonal, 0.0f, diagonal, 0.0f}, 2.0f},
        {"along the view, bounded", {0.0f, 0.0f, 1.0f, 0.0f}, AnchorList::maxAxisFactor},
    };
    const Vector4 origin{0.0f, 0.0f, 10.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.clear();
        // The end lies 4 units back from the origin against the direction. Even along the view it
        // is at depth 6, in front of the near plane, so no case is clipped and the line keeps two
        // points.
        const Vector4 end{origin.x - 4.0f * c.direction.x, origin.y - 4.0f * c.direction.y,
                          origin.z - 4.0f * c.direction.z, 1.0f};
        AnchorItem& segment = list.addSegment(object, effect, 1, origin, end, c.direction, matrix, origin, 8);
        ASSERT_EQ(list.getItems().size(), 1u);
        EXPECT_EQ(segment.kind, 4);
        EXPECT_EQ(segment.flags, 8u);
        EXPECT_NEAR(segment.values[0], c.factor, 1e-4);
        // The start keeps the untransformed origin, while the line holds clip points: the same
        // origin appears there as (0, 0, 1, 10).
        expectClip(segment.start, 0.0f, 0.0f, 10.0f, 1.0f);
        ASSERT_EQ(segment.line.size(), 2u);
        expectClip(segment.line[0], 0.0f, 0.0f, 1.0f, 10.0f);
    }
}

TEST_F(AnchorListTest, FrameEdgesAreTheCornersWithTheOppositeCornerFixed)
{
    // A 40 x 20 rectangle around (10, 0, 5) as the view sees it; the object's position is
    // (12, 1, 5). Through the matrix a corner (x, y, 5) lands at clip (x, y, 1, 5).
    const std::array<Vector4, 4> corners = {Vector4{-10.0f, 10.0f, 5.0f, 1.0f}, Vector4{30.0f, 10.0f, 5.0f, 1.0f},
                                            Vector4{30.0f, -10.0f, 5.0f, 1.0f}, Vector4{-10.0f, -10.0f, 5.0f, 1.0f}};
    const Vector4 centre{12.0f, 1.0f, 5.0f, 1.0f};
    const std::uint32_t cornerFlags[4] = {0x80A0, 0x80C0, 0x8120, 0x8140};
    // Negating y reverses the order in which the corners run round the rectangle. The handles must
    // then carry the extra flag 0x10, while each corner keeps its own flags.
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        std::array<Vector4, 4> shown = corners;
        for (Vector4& corner : shown) {
            corner.y = mirrored ? -corner.y : corner.y;
        }
        list.clear();
        list.addFrameEdges(object, effect, 0, shown, centre, matrix, 0x100000);
        const auto& items = list.getItems();
        ASSERT_EQ(items.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const AnchorItem& handle = items[i];
            EXPECT_EQ(handle.kind, 6);
            EXPECT_EQ(handle.flags, 0x100000u | cornerFlags[i] | (mirrored ? 0x10u : 0u));
            expectClip(handle.start, shown[i].x, shown[i].y, 5.0f, 1.0f);
            expectClip(handle.screen, shown[i].x, shown[i].y, 1.0f, 5.0f);
            // Two steps round the four corners reach the opposite one: corner 0 at (-10, 10) is
            // paired with corner 2 at (30, -10). This is the point that stays fixed, held in
            // values[0] to values[2].
            const Vector4& opposite = shown[(i + 2) % 4];
            EXPECT_FLOAT_EQ(handle.values[0], opposite.x);
            EXPECT_FLOAT_EQ(handle.values[1], opposite.y);
            EXPECT_FLOAT_EQ(handle.values[2], 5.0f);
            // The last three values are the object's position minus the rectangle's centre: (12,
            // 1, 5) - (10, 0, 5) = (2, 1, 0). Mirroring leaves them alone because the rectangle is
            // centred on y = 0.
            EXPECT_FLOAT_EQ(handle.values[3], 2.0f);
            EXPECT_FLOAT_EQ(handle.values[4], 1.0f);
            EXPECT_FLOAT_EQ(handle.values[5], 0.0f);
            // A handle's line runs from the previous corner to the next, without the corner
            // itself; for corner 0 these are corners 3 and 1.
            ASSERT_EQ(handle.line.size(), 2u);
            expectClip(handle.line[0], shown[(i + 3) % 4].x, shown[(i + 3) % 4].y, 1.0f, 5.0f);
            expectClip(handle.line[1], shown[(i + 1) % 4].x, shown[(i + 1) % 4].y, 1.0f, 5.0f);
        }
    }

    // A corner behind the view takes its handle and its neighbours' with it; a corner on the spot
    // of one beside it has none.
    struct Case {
        const char* name;
        std::function<void(std::array<Vector4, 4>&)> change;
        // The flags of the surviving handles in list order. The base flags passed below are 0, so
        // each value identifies its corner.
        std::vector<std::uint32_t> kept;
    };
    const Case cases[] = {
        {"the third corner behind", [](auto& c) { c[2].z = 0.5f; }, {0x80A0}},
        {"the first two on one spot", [](auto& c) { c[1].x = c[0].x; }, {0x8120, 0x8140}},
        {"all behind", [](auto& c) { for (auto& corner : c) corner.z = 0.5f; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each change works on a fresh copy, so one case's damage does not carry into the next.
        std::array<Vector4, 4> changed = corners;
        c.change(changed);
        list.clear();
        const AnchorItem& first = list.addFrameEdges(object, effect, 0, changed, centre, matrix, 0);
        std::vector<std::uint32_t> kept;
        for (const AnchorItem& handle : list.getItems()) {
            kept.push_back(handle.flags);
        }
        // Comparing whole vectors checks number, identity and order together. With the third
        // corner behind, corners 1 and 3 lose a neighbour and only corner 0 remains; with the
        // first two coinciding, corners 2 and 3 remain.
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(first.kind, c.kept.empty() ? 0 : 6);
    }
}

}  // namespace anchor_list_test
