/*
 * Stateless curve arithmetic: solving a cubic for its parameter, evaluating one spline segment and
 * smoothing one control value.
 */
#include "core/MathCurve.h"

#include <algorithm>
#include <cmath>

namespace System::Math {

double findBezierT(double x0, double x1, double x2, double x3, double x, double tolerance)
{
    const double span = x3 - x0;
    if (!(span > 0.0)) {
        return 0.5;
    }
    // Scaled so that the curve runs from 0 to 1. Control values clamped to that range keep it from
    // turning back; tolerance applies to the scaled value. For 0, 1, 2, 3 and x = 1.5 the first
    // guess, 0.5, is already the answer.
    const double g = std::clamp((x - x0) / span, 0.0, 1.0);
    const double c1 = std::clamp((x1 - x0) / span, 0.0, 1.0);
    const double c2 = std::clamp((x2 - x0) / span, 0.0, 1.0);
    double t = g;
    for (int step = 0; step < 64; ++step) {
        const double u = 1.0 - t;
        const double value = 3.0 * c1 * t * u * u + 3.0 * c2 * t * t * u + t * t * t - g;
        if (std::fabs(value) < tolerance) {
            return t;
        }
        const double slope = (9.0 * t * t - 12.0 * t + 3.0) * c1 + (6.0 * t - 9.0 * t * t) * c2 + 3.0 * t * t;
        // A flat spot would mean dividing by zero, so the current t is returned.
        if (slope == 0.0) {
            return t;
        }
        t -= value / slope;
    }
    return t;
}

void interpolateSpline(double t, const double p0[3], const double p1[3], const double p2[3], const double p3[3],
                       double out[3])
{
    const auto distance = [](const double a[3], const double b[3]) {
        return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    };
    const double d0 = distance(p0, p1);
    const double d1 = distance(p1, p2);
    const double d2 = distance(p2, p3);
    // Past this test d1 is positive, so neither denominator below can be zero.
    if (!(d1 > 0.0)) {
        for (int i = 0; i < 3; ++i) {
            out[i] = p1[i];
        }
        return;
    }
    const double u = 1.0 - t;
    for (int i = 0; i < 3; ++i) {
        // Each difference is weighted by the other segment's length; if p0 equals p1, c1 falls on
        // p1.
        const double c1 = p1[i] + ((p2[i] - p1[i]) * d0 + (p1[i] - p0[i]) * d1) / (2.0 * (d1 + d0));
        const double c2 = p2[i] - ((p3[i] - p2[i]) * d1 + (p2[i] - p1[i]) * d2) / (2.0 * (d2 + d1));
        out[i] = u * u * u * p1[i] + 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t * p2[i];
    }
}

double smoothControl(double a, double b, double c)
{
    const double s = (b - c) * (b - c) + (a - b) * (a - b);
    const double e = s + (c - a) * (c - a);
    // Keeps e well away from zero in the division. For 0, 10, 20, s is 200 and e is 600, giving
    // about 13.33.
    if (e < 1.0) {
        return b;
    }
    return b + 0.5 * (c - a) * s / e;
}

}  // namespace System::Math
