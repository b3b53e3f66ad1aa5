/*
 * Checks how far a drag may change an object's start, its end or one of its points. The static
 * functions of the strip take the layers, an object and a wanted change, and return the part of it
 * that is allowed. They leave the object as it is, so the rows of a table can share one scene
 * built from kScene. Neighbouring objects, the object's own points, frame 0 and a minimum length
 * set the limits.
 */
#include "TimelineFixture.h"

#include <string>
#include <vector>

#include "core/LogCapture.h"

namespace TimelineTest {
namespace {

using Strip = Component::EditLayerObjectControl;

// Layer 0: a neighbour on each side of an object with points at 30 and 50. Layer 1: alone, one
// point. Layer 2: a point on the object's last frame. Layer 3: two touching objects.
constexpr const char* kScene = "L0: 0-9 | L0: 20-59 @30 @50 | L0: 70-79 | L1: 100-119 @110 | L2: 5-14 @14 | "
                               "L3: 0-9 | L3: 10-19 | L4: 100-119";

// Finds the object that covers the frame; the tables pass its first frame.
std::shared_ptr<Edit::Object> objectAt(Edit::Scene& scene, std::int32_t layer, std::int32_t frame)
{
    return scene.layers.getEntry(layer).getObjectAt(frame);
}

TEST(TimelineDragLimitTest, StartAndEndChangesStopAtNeighboursPointsAndOneFrame)
{
    enum Edge { Start, End };
    struct LimitCase {
        const char* name;
        Edge edge;
        std::int32_t layer;
        std::int32_t start;
        std::int32_t delta;
        std::int32_t limited;
    };
    // Worked on object 20-59 with points 30 and 50: the start can go back 10 to frame 10, behind
    // 0-9, or forward 9 to 29, before the first point. The end can grow 10 to 69, before 70-79, or
    // shrink 8 to 51, which leaves frames 50 and 51 from the last point on. Object 100-119 has no
    // points and shrinks by 19 to a single frame.
    const std::vector<LimitCase> cases = {
        {"a start stops after the previous object", Start, 0, 20, -15, -10},
        {"a start moves freely before it", Start, 0, 20, -5, -5},
        {"a start stops a frame before the first point", Start, 0, 20, 15, 9},
        {"a start without a previous object stops at frame 0", Start, 4, 100, -150, -100},
        {"a start without points stops at a one-frame object", Start, 4, 100, 30, 19},
        {"a start already touching the previous object", Start, 3, 10, -5, 0},
        {"an end stops two frames after the last point", End, 0, 20, -30, -8},
        {"an end stops before the next object", End, 0, 20, 30, 10},
        {"an end without points stops at a one-frame object", End, 4, 100, -30, -19},
        {"an end without a next object is not limited", End, 4, 100, 1000, 1000},
        {"an end already touching the next object", End, 3, 0, 5, 0},
        // A point on the last frame lies past the two-frame rule: the end stays, it does not grow.
        {"an end behind its limit does not move the other way", End, 2, 5, -3, 0},
        {"no change stays no change", End, 0, 20, 0, 0},
    };
    Edit::Scene scene(0, 0);
    buildSceneText(scene, kScene);
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = objectAt(scene, c.layer, c.start);
        // Stops the test before the object is dereferenced, should a row and kScene no longer
        // match.
        ASSERT_NE(object, nullptr);
        const std::int32_t limited = c.edge == Start ? Strip::limitStartDelta(scene.layers, *object, c.delta)
                                                     : Strip::limitEndDelta(scene.layers, *object, c.delta);
        EXPECT_EQ(limited, c.limited);
    }
}

TEST(TimelineDragLimitTest, PointChangesStopAtTheirNeighboursAndWithShiftAtTheNextObjects)
{
    // point counts from 1. pressedRight matters together with shift: it selects whether the part
    // after the point or the part before it moves along.
    struct PointCase {
        const char* name;
        std::int32_t layer;
        std::int32_t start;
        std::int32_t point;
        std::int32_t delta;
        bool shift;
        bool pressedRight;
        std::int32_t limited;
    };
    // On object 20-59, point 1 at 30 can reach 21 to 49 and point 2 at 50 can reach 31 to 58,
    // changes of -9 to 19 and -19 to 8. With Shift one bound moves out to the neighbour: to the
    // right the end may go from 59 to 69, a change of 10, and to the left the start may go from 20
    // to 10, a change of -10. The opposite bound stays as it was.
    const std::vector<PointCase> cases = {
        {"the first point stays a frame after the start", 0, 20, 1, -20, false, false, -9},
        {"a point stays before the next point", 0, 20, 1, 30, false, false, 19},
        {"a point stays after the previous point", 0, 20, 2, -30, false, false, -19},
        {"the last point leaves two frames", 0, 20, 2, 30, false, false, 8},
        {"Shift right: the end may reach the next object", 0, 20, 2, 30, true, true, 10},
        {"Shift right: an earlier point with everything after it", 0, 20, 1, 30, true, true, 10},
        {"Shift right keeps the lower bound", 0, 20, 2, -30, true, true, -19},
        {"Shift right without a next object", 1, 100, 1, 5000, true, true, 5000},
        {"Shift left: the start may reach the previous object", 0, 20, 1, -30, true, false, -10},
        {"Shift left keeps the upper bound", 0, 20, 1, 30, true, false, 19},
        {"Shift left without a previous object stops at frame 0", 1, 100, 1, -200, true, false, -100},
        {"a point on the last frame does not move right", 2, 5, 1, 3, false, false, 0},
        {"a point on the last frame moves left", 2, 5, 1, -3, false, false, -3},
    };
    Edit::Scene scene(0, 0);
    buildSceneText(scene, kScene);
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = objectAt(scene, c.layer, c.start);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Strip::moveLayerObjectSectionFrame(scene.layers, *object, c.point, c.delta, c.shift, c.pressedRight),
                  c.limited);
    }
}

TEST(TimelineDragLimitTest, AnUnrecordedPointNumberWarnsAndMovesNothing)
{
    Edit::Scene scene(0, 0);
    buildSceneText(scene, kScene);
    LogCapture log;
    // -1 names no point. The result must be 0 rather than the wanted 5, and the warning must be
    // logged exactly once.
    EXPECT_EQ(Strip::moveLayerObjectSectionFrame(scene.layers, *objectAt(scene, 0, 20), -1, 5, false, false), 0);
    EXPECT_EQ(log.count("WARN|Component::EditLayerObjectControl::moveLayerObjectSectionFrame|invalid section "
                        "number.(move point)"),
              1);
}

}  // namespace
}  // namespace TimelineTest
