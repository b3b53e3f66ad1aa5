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
