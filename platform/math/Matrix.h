#pragma once

#include "platform/math/Quaternion.h"

namespace Platform::Math {

// Four floats; a point has w = 1, a direction w = 0.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// 4 × 4 single-precision matrix for row vectors (v' = v × M): the translation
// lies in the last row and a × b applies a first. Left-handed.
struct Matrix {
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}};
};

Matrix identity();
Matrix multiply(const Matrix& a, const Matrix& b);
Matrix transpose(const Matrix& a);
Matrix translation(float x, float y, float z);
Matrix scaling(float x, float y, float z);
// Rotations about one axis by angle (radians), left-handed: clockwise looking
// along the axis towards the origin; about Z clockwise on screen (y grows downwards).
Matrix rotationX(float angle);
Matrix rotationY(float angle);
Matrix rotationZ(float angle);
// Rotation by angle (radians) about a unit axis (its w ignored), in the sense of rotationZ
// for the axis (0, 0, 1).
Matrix rotationNormal(const Vector4& axis, float angle);
// The rotation a unit quaternion describes.
Matrix rotationQuaternion(const Quaternion& q);
// The quaternion of the rotation part of a matrix.
Quaternion quaternionRotationMatrix(const Matrix& m);
// The inverse; determinant receives the determinant. A singular matrix gives
// infinite or undefined elements, as the division by 0 makes them.
Matrix inverse(const Matrix& a, float* determinant = nullptr);
// A view from eye along direction, with up choosing the roll.
Matrix lookToLH(const Vector4& eye, const Vector4& direction, const Vector4& up);
// v × m.
Vector4 transform(const Vector4& v, const Matrix& m);
// x, y, z scaled to length 1 with w 0; a zero vector stays zero.
Vector4 normalize3(const Vector4& v);
// Of x, y and z only; the cross product's w is 0.
float dot3(const Vector4& a, const Vector4& b);
Vector4 cross3(const Vector4& a, const Vector4& b);

}  // namespace Platform::Math
