#pragma once

namespace System::Math {

// Parameter t at which the one-dimensional cubic Bezier from x0 to x3 with
// control values x1 and x2 reaches x (Newton steps, at most 64).
double findBezierT(double x0, double x1, double x2, double x3, double x, double tolerance);

// Smoothed control value at b between the neighbours a and c.
double smoothControl(double a, double b, double c);

}  // namespace System::Math
