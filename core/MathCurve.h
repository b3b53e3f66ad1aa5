#pragma once

namespace System::Math {

// Parameter t at which the one-dimensional cubic Bezier from x0 to x3 with
// control values x1 and x2 reaches x (Newton steps, at most 64).
double findBezierT(double x0, double x1, double x2, double x3, double x, double tolerance);

// A point of the curve through p0…p3 on its segment from p1 (t = 0) to p2 (t = 1),
// with tangents weighted by the lengths of the neighbouring segments.
void interpolateSpline(double t, const double p0[3], const double p1[3], const double p2[3], const double p3[3],
                       double out[3]);

// Smoothed control value at b between the neighbours a and c.
double smoothControl(double a, double b, double c);

}  // namespace System::Math
