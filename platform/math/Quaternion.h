#pragma once

namespace Platform::Math {

// Rotation quaternion in single precision, vector part first. Conventions of
// the row-vector, left-handed math library the program was written against.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// Rotation by angle (radians) about a unit axis: (axis·sin(angle/2), cos(angle/2)).
Quaternion rotationNormal(float axisX, float axisY, float axisZ, float angle);
// Rotation by a, then by b (the Hamilton product b·a).
Quaternion multiply(const Quaternion& a, const Quaternion& b);
float dot(const Quaternion& a, const Quaternion& b);
float lengthSq(const Quaternion& q);
// Scaled to length 1; a zero quaternion stays zero.
Quaternion normalize(const Quaternion& q);
// Conjugate over the squared length; zero when the length is about zero.
Quaternion inverse(const Quaternion& q);
// Natural logarithm of a unit quaternion (w of the result is 0).
Quaternion ln(const Quaternion& q);
// Exponential of a pure quaternion (its w is ignored).
Quaternion exp(const Quaternion& q);
// Spherical linear interpolation along the shorter arc, without renormalising;
// nearly equal quaternions are blended with weights (1 - t, t).
Quaternion slerp(const Quaternion& q0, const Quaternion& q1, float t);

// Control points of a spherical quadrangle through q1 and q2 with neighbours
// q0 and q3: a about q1, b about q2, and c = q2 with the sign nearer q1.
struct SquadControls {
    Quaternion a;
    Quaternion b;
    Quaternion c;
};
SquadControls squadSetup(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2, const Quaternion& q3);

}  // namespace Platform::Math
