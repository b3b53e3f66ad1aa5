#include "core/MathCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double bezier(double c1, double c2, double t)
{
    const double u = 1.0 - t;
    return 3.0 * c1 * t * u * u + 3.0 * c2 * t * t * u + t * t * t;
}

TEST(MathCurveTest, FindBezierTOnAnEmptySpanIsOneHalf)
{
    EXPECT_EQ(System::Math::findBezierT(2.0, 0.0, 9.0, 2.0, 5.0, 1e-6), 0.5);
    EXPECT_EQ(System::Math::findBezierT(3.0, 0.0, 9.0, 1.0, 2.0, 1e-6), 0.5);
}

TEST(MathCurveTest, FindBezierTOnAStraightLineAnswersAtOnce)
{
    // Controls at a third and two thirds of the span: x(t) = t.
    EXPECT_DOUBLE_EQ(System::Math::findBezierT(10.0, 20.0, 30.0, 40.0, 17.5, 1e-12), 0.25);
    EXPECT_DOUBLE_EQ(System::Math::findBezierT(0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0, 0.6, 1e-12), 0.6);
}

TEST(MathCurveTest, FindBezierTTakesTheNearerEndOutsideTheSpan)
{
    EXPECT_DOUBLE_EQ(System::Math::findBezierT(0.0, 0.2, 0.9, 1.0, -3.0, 1e-9), 0.0);
    EXPECT_DOUBLE_EQ(System::Math::findBezierT(0.0, 0.2, 0.9, 1.0, 7.0, 1e-9), 1.0);
}

TEST(MathCurveTest, FindBezierTSolvesACurvedSegment)
{
    const struct {
        double c1, c2, x;
    } cases[] = {{0.1, 0.9, 0.3}, {0.8, 0.2, 0.5}, {0.0, 1.0, 0.9}, {0.42, 0.58, 0.05}};
    for (const auto& c : cases) {
        const double t = System::Math::findBezierT(0.0, c.c1, c.c2, 1.0, c.x, 1e-9);
        EXPECT_NEAR(bezier(c.c1, c.c2, t), c.x, 1e-9) << c.c1 << " " << c.c2 << " " << c.x;
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 1.0);
    }
    // Scaled to another span the parameter is the same.
    EXPECT_NEAR(System::Math::findBezierT(100.0, 110.0, 190.0, 200.0, 130.0, 1e-9),
                System::Math::findBezierT(0.0, 0.1, 0.9, 1.0, 0.3, 1e-9), 1e-9);
}

TEST(MathCurveTest, SmoothControl)
{
    // Squared distances summing below 1: b itself.
    EXPECT_EQ(System::Math::smoothControl(0.1, 0.2, 0.5), 0.2);
    // a = 0, b = 1, c = 4: s = 9 + 1, e = 10 + 16; 1 + 0.5 * 4 * 10 / 26.
    EXPECT_DOUBLE_EQ(System::Math::smoothControl(0.0, 1.0, 4.0), 1.0 + 20.0 / 26.0);
    // Symmetric neighbours leave b where it is.
    EXPECT_DOUBLE_EQ(System::Math::smoothControl(5.0, 0.0, 5.0), 0.0);
}

}  // namespace

namespace {

struct Point {
    double v[3];
};

Point spline(double t, const Point& p0, const Point& p1, const Point& p2, const Point& p3)
{
    Point out{};
    System::Math::interpolateSpline(t, p0.v, p1.v, p2.v, p3.v, out.v);
    return out;
}

TEST(MathCurveTest, InterpolateSplineMeetsItsSegmentEnds)
{
    const Point p0{{-1.0, 4.0, 2.0}}, p1{{0.0, 0.0, 0.0}}, p2{{3.0, 1.0, -2.0}}, p3{{7.0, 7.0, 1.0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(spline(0.0, p0, p1, p2, p3).v[i], p1.v[i]);
        EXPECT_DOUBLE_EQ(spline(1.0, p0, p1, p2, p3).v[i], p2.v[i]);
    }
}

TEST(MathCurveTest, InterpolateSplineOnAnEmptySegmentStaysAtItsStart)
{
    const Point p0{{5.0, 5.0, 5.0}}, p1{{1.0, 2.0, 3.0}}, p3{{9.0, 0.0, 0.0}};
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
        const Point out = spline(t, p0, p1, p1, p3);
        EXPECT_EQ(out.v[0], 1.0);
        EXPECT_EQ(out.v[1], 2.0);
        EXPECT_EQ(out.v[2], 3.0);
    }
}

TEST(MathCurveTest, InterpolateSplineWeightsTangentsBySegmentLength)
{
    // Evenly spaced points on a line: both control points fall on the middle
    // (3), so the curve stays on the line, is symmetric, and at t = 0.25 reads
    // 0.75³·2 + 3·0.75²·0.25·3 + 3·0.75·0.25²·3 + 0.25³·4 = 2.59375.
    const Point p0{{0.0, 0.0, 0.0}}, p1{{2.0, 0.0, 0.0}}, p2{{4.0, 0.0, 0.0}}, p3{{6.0, 0.0, 0.0}};
    EXPECT_NEAR(spline(0.25, p0, p1, p2, p3).v[0], 2.59375, 1e-12);
    EXPECT_NEAR(spline(0.5, p0, p1, p2, p3).v[0], 3.0, 1e-12);
    EXPECT_NEAR(spline(0.75, p0, p1, p2, p3).v[0], 6.0 - 2.59375, 1e-12);
    EXPECT_EQ(spline(0.25, p0, p1, p2, p3).v[1], 0.0);

    // A long first segment pulls the first control point along its own direction:
    // c1 = p1 + ((p2 - p1)·d0 + (p1 - p0)·d1) / (2 (d1 + d0)) with d0 = 3, d1 = 1.
    const Point q0{{0.0, -3.0, 0.0}}, q1{{0.0, 0.0, 0.0}}, q2{{1.0, 0.0, 0.0}}, q3{{2.0, 0.0, 0.0}};
    const double c1x = (1.0 * 3.0 + 0.0) / 8.0, c1y = (0.0 + 3.0 * 1.0) / 8.0;
    const double c2x = 1.0 - (1.0 * 1.0 + 1.0 * 1.0) / 4.0, c2y = 0.0;
    const double t = 0.5, u = 0.5;
    const Point out = spline(t, q0, q1, q2, q3);
    EXPECT_NEAR(out.v[0], 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * 1.0, 1e-12);
    EXPECT_NEAR(out.v[1], 3 * u * u * t * c1y + 3 * u * t * t * c2y, 1e-12);
}

}  // namespace
