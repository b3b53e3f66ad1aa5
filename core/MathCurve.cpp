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
        if (slope == 0.0) {
            return t;
        }
        t -= value / slope;
    }
    return t;
}

double smoothControl(double a, double b, double c)
{
    const double s = (b - c) * (b - c) + (a - b) * (a - b);
    const double e = s + (c - a) * (c - a);
    if (e < 1.0) {
        return b;
    }
    return b + 0.5 * (c - a) * s / e;
}

}  // namespace System::Math
