/*
 * Compares eight path outlines with expected values, then maps them onto rectangles and checks the
 * resulting geometry. The outline commands are flattened into plain steps, so a whole outline is
 * compared in one equality, and that comparison is exact to the bit. For this reason the helpers
 * compute the expected corners in double and round to float once, at the end. The geometry tests
 * build the same outlines and allow small tolerances, since the mapped figures pass through
 * further arithmetic.
 */
#include "media/resource/PathData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Resource;

// One command in a comparable form: its kind and fields in order.
struct Step {
    char kind;  // M L A Q Z
    std::vector<float> values;
    // Compares floats exactly, with no tolerance, so an expected value must be rounded the same
    // way as the outline's own.
    bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* out)
{
    *out << step.kind;
    for (float v : step.values) {
        *out << ' ' << v;
    }
}

std::vector<Step> stepsOf(const PathData& outline)
{
    std::vector<Step> steps;
    for (const auto& command : outline.commands) {
        if (const auto* m = dynamic_cast<const PathCommandMoveTo*>(command.get())) {
            steps.push_back({'M', {m->x, m->y}});
        } else if (const auto* l = dynamic_cast<const PathCommandLineTo*>(command.get())) {
            steps.push_back({'L', {l->x, l->y}});
        } else if (const auto* a = dynamic_cast<const PathCommandArcTo*>(command.get())) {
            // The end point comes first, then the radii, rotation and flags. The flags become 0 or
            // 1 so that they fit in the float list.
            steps.push_back({'A', {a->x, a->y, a->radiusX, a->radiusY, a->rotation, float(a->large), float(a->clockwise)}});
        } else if (const auto* q = dynamic_cast<const PathCommandBezier2To*>(command.get())) {
            steps.push_back({'Q', {q->x, q->y, q->controlX, q->controlY}});
        } else if (dynamic_cast<const PathCommandClosePath*>(command.get())) {
            steps.push_back({'Z', {}});
        } else {
            // An unknown command still takes a place in the list. No expected list holds '?', so
            // the comparison fails instead of passing over it.
            steps.push_back({'?', {}});
        }
    }
    return steps;
}

float f(double v)
{
    return static_cast<float>(v);
}

double rad(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Corners of a regular polygon on the unit circle, from the top clockwise with y pointing down.
// For n = 3 and k = 1 the angle is 120 degrees, which gives about (0.866, 0.5).
std::vector<Step> regular(int n)
{
    std::vector<Step> steps{{'M', {0.0f, -1.0f}}};
    for (int k = 1; k < n; ++k) {
        const double a = rad(k * 360.0 / n);
        steps.push_back({'L', {f(std::sin(a)), f(-std::cos(a))}});
    }
    steps.push_back({'Z', {}});
    return steps;
}

std::vector<Step> star()
{
    // The inner radius, about 0.382, is rounded to float before it is multiplied. Keeping the full
    // double here could change the last bit of the inner corners and break the exact comparison.
    const double r = f(std::cos(rad(72)) / std::cos(rad(36)));
    std::vector<Step> steps;
    for (int k = 0; k < 5; ++k) {
        const double t = rad(72.0 * k);
        steps.push_back({k == 0 ? 'M' : 'L', {f(std::sin(t)), f(-std::cos(t))}});
        // The inner corner 36 degrees on, taken as the opposite of the point 216 degrees on.
        steps.push_back({'L', {f(-r * std::sin(rad(72.0 * k + 216.0))), f(r * std::cos(rad(72.0 * k + 216.0)))}});
    }
    steps.push_back({'Z', {}});
    return steps;
}

TEST(PathData, TheEightOutlinesHoldTheirCommandsBoundsAndLineFactors)
{
    std::array<PathData, 8> outlines;
    buildFigureOutlines(outlines);
    // Given by its bits because the literal 0.82f is the float one step below, and the sizes are
    // compared exactly.
    const float heartSize = std::bit_cast<float>(0x3F51EB86u);
    struct Case {
        const char* name;
        float left, top, width, height, factor;
        std::vector<Step> steps;
    };
    // Entries are matched to outlines by position, so their order must follow the array. For the
    // triangle, pentagon, hexagon and star the factor is the sine of half the corner angle: a 60
    // degree corner gives sin 30 = 0.5.
    const Case cases[] = {
        {"circle", 0, 0, 1, 1, 1.0f,
         {{'M', {1, 0.5f}}, {'A', {0, 0.5f, 0.5f, 0.5f, 0, 1, 1}}, {'A', {1, 0.5f, 0.5f, 0.5f, 0, 1, 1}}, {'Z', {}}}},
        {"square", 0, 0, 1, 1, 1.0f, {{'M', {0, 0}}, {'L', {1, 0}}, {'L', {1, 1}}, {'L', {0, 1}}, {'Z', {}}}},
        {"triangle", -1, -1, 2, 2, f(std::sin(rad(30))), regular(3)},
        {"pentagon", -1, -1, 2, 2, f(std::sin(rad(54))), regular(5)},
        {"hexagon", -1, -1, 2, 2, f(std::sin(rad(60))), regular(6)},
        {"star", -1, -1, 2, 2, f(std::sin(rad(18))), star()},
        {"heart", 0.09f, 0.09f, heartSize, heartSize, 0.6666f,
         {{'M', {0.1f, 0.35f}},
          {'A', {0.5f, 0.3f, 0.2f, 0.2f, 0, 0, 1}},
          {'A', {0.9f, 0.35f, 0.2f, 0.2f, 0, 0, 1}},
          {'Q', {0.5f, 0.9f, 0.9f, 0.5f}},
          {'Q', {0.1f, 0.35f, 0.1f, 0.5f}},
          {'Z', {}}}},
        {"diamond", 0, 0, 1, 1, 1.0f, {{'M', {0.5f, 0}}, {'L', {1, 0.5f}}, {'L', {0.5f, 1}}, {'L', {0, 0.5f}}, {'Z', {}}}},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outlines[i].boundsLeft, c.left);
        EXPECT_EQ(outlines[i].boundsTop, c.top);
        EXPECT_EQ(outlines[i].boundsWidth, c.width);
        EXPECT_EQ(outlines[i].boundsHeight, c.height);
        EXPECT_EQ(outlines[i].lineFactor, c.factor);
        EXPECT_EQ(stepsOf(outlines[i]), c.steps);
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(outlines[6].boundsWidth), 0x3F51EB86u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(outlines[6].boundsHeight), 0x3F51EB86u);
    // The sines rounded from double, not computed in float.
    EXPECT_EQ(outlines[3].lineFactor, 0.809017f);
    EXPECT_EQ(outlines[5].lineFactor, 0.309017f);
}

// The outline's own box lands on the rectangle asked for, the mapping done in double.
TEST(PathData, CreatePathGeometryMapsTheBoundsOntoTheRectangle)
{
    std::array<PathData, 8> outlines;
    buildFigureOutlines(outlines);
    struct Case {
        const char* name;
        std::size_t outline;
        float x, y, w, h;
        // First corner of the figure, and the box of the whole figure.
        double firstX, firstY;
        double left, top, right, bottom;
    };
    const double heart = std::bit_cast<float>(0x3F51EB86u);
    // The lowest corners sit at y = 0.5 in a box from -1 to 1, so the bottom is 10 + 1.5 * 40 =
    // 70, not the rectangle's 90.
    const double triangleBottom = 10.0 + (1.0 + static_cast<double>(f(-std::cos(rad(120))))) * 40.0;
    const Case cases[] = {
        {"square on (10, 20, 30, 40)", 1, 10, 20, 30, 40, 10, 20, 10, 20, 40, 60},
        {"diamond on (0, 0, 100, 50)", 7, 0, 0, 100, 50, 50, 0, 0, 0, 100, 50},
        {"triangle on (10, 10, 80, 80)", 2, 10, 10, 80, 80, 50, 10, 10 + (1 - 0.8660254037844386) * 40,
         10, 90 - (1 - 0.8660254037844386) * 40, triangleBottom},
        {"circle on (0.5, 0.5, 99, 99)", 0, 0.5f, 0.5f, 99, 99, 99.5, 50, 0.5, 0.5, 99.5, 99.5},
        {"star on (-50, -50, 100, 100)", 5, -50, -50, 100, 100, 0, -50, -50 * std::sin(rad(72)), -50,
         50 * std::sin(rad(72)), 50 * std::cos(rad(36))},
        {"heart on (0, 0, 100, 100)", 6, 0, 0, 100, 100, (0.1 - 0.09) * 100 / heart, (0.35 - 0.09) * 100 / heart,
         (0.1 - 0.09) * 100 / heart, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto geometry = PathData::createPathGeometry(outlines[c.outline], c.x, c.y, c.w, c.h);
        const auto figures = geometry->getFigurePolygons();
        // Must stop the test here, since front() on a missing figure would be undefined.
        ASSERT_EQ(figures.size(), 1u);
        EXPECT_NEAR(figures[0].front().x, c.firstX, 1e-4);
        EXPECT_NEAR(figures[0].front().y, c.firstY, 1e-4);
        // The heart's entry leaves right at 0, below its left of about 1.22, so its box is skipped
        // here and only its first corner is checked.
        if (c.right > c.left) {
            const auto box = geometry->getBounds();
            EXPECT_NEAR(box.left, c.left, 2e-3);
            EXPECT_NEAR(box.top, c.top, 2e-3);
            EXPECT_NEAR(box.right, c.right, 2e-3);
            EXPECT_NEAR(box.bottom, c.bottom, 2e-3);
        }
    }
}

TEST(PathData, TheHeartStaysInsideItsBox)
{
    std::array<PathData, 8> outlines;
    buildFigureOutlines(outlines);
    // The first arc runs from (0.1, 0.35) to (0.5, 0.3), a chord of about 0.403, longer than the
    // 0.4 that a radius of 0.2 can span. Its radius therefore has to grow, which could push the
    // curve outwards.
    const auto geometry = PathData::createPathGeometry(outlines[6], 0, 0, 100, 100);
    const auto box = geometry->getBounds();
    // Arcs scaled up to reach their end, and quadratics as their exact cubics, within the box.
    EXPECT_GE(box.left, -0.01f);
    EXPECT_GE(box.top, -0.01f);
    EXPECT_LE(box.right, 100.01f);
    EXPECT_LE(box.bottom, 100.01f);
    // The bottom point at (0.5, 0.9) of the outline's coordinates.
    EXPECT_NEAR(box.bottom, (0.9 - 0.09) * 100 / std::bit_cast<float>(0x3F51EB86u), 1e-3);
}

}  // namespace
