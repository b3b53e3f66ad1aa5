/*
 * Builds, combines and takes apart 4 × 4 matrices with functions that share no state and return
 * new values. Those that build a transformation start from a default Matrix, the identity, and
 * overwrite just the elements they need, so its last column stays (0, 0, 0, 1). The three axis
 * rotations share planeRotation, and lookToLH gets its axes from normalize3 and cross3. Because
 * vectors are rows, the matrix applied first stands on the left of a product, and transform
 * multiplies the vector in from the left as well.
 */
#include "platform/math/Matrix.h"

#include <cmath>

namespace Platform::Math {

Vector4 normalize3(const Vector4& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Keeps a zero vector from being divided by 0. A NaN length fails the comparison too and gives
    // the zero vector.
    if (length > 0.0f) {
        return {v.x / length, v.y / length, v.z / length, 0.0f};
    }
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

// The order of the arguments sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), swapped it
// gives (0, 0, -1).
Vector4 cross3(const Vector4& a, const Vector4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float dot3(const Vector4& a, const Vector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

namespace {

// The rotation that turns axis a towards axis b by angle.
Matrix planeRotation(float angle, int a, int b)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    Matrix r;
    // Row a is where the unit vector of axis a ends up: c on a and s on b. At a quarter turn c is
    // 0 and s is 1, so a lands exactly on b.
    r.m[a][a] = c;
    r.m[a][b] = s;
    r.m[b][a] = -s;
    r.m[b][b] = c;
    return r;
}

}  // namespace

Matrix identity()
{
    return Matrix{};
}

// Element (i, j) is row i of a times column j of b. The order matters: scaling by 2 and then
// translating by 1 takes x = 3 to 7, translating first takes it to 8.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix transpose(const Matrix& a)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[j][i];
        }
    }
    return r;
}

Matrix translation(float x, float y, float z)
{
    Matrix r;
    // The last row is weighted by the vector's w in transform, so a point with w = 1 moves and a
    // direction with w = 0 does not.
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix scaling(float x, float y, float z)
{
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

Matrix rotationX(float angle)
{
    // Turns Y (1) towards Z (2).
    return planeRotation(angle, 1, 2);
}

Matrix rotationY(float angle)
{
    // The order 2, 0 turns Z towards X and keeps the cycle X, Y, Z, X; with 0, 2 the rotation
    // would run the other way.
    return planeRotation(angle, 2, 0);
}

Matrix rotationZ(float angle)
{
    return planeRotation(angle, 0, 1);
}

// Rodrigues' formula. The axis is not normalised here, and another length would distort as well as
// rotate. For the axis (0, 0, 1) the products with x and y vanish, which leaves s at (0, 1), -s at
// (1, 0) and t + c = 1 at (2, 2), the same as rotationZ.
Matrix rotationNormal(const Vector4& axis, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Matrix r;
    r.m[0][0] = x * x * t + c;
    r.m[0][1] = x * y * t + z * s;
    r.m[0][2] = z * x * t - y * s;
    r.m[1][0] = x * y * t - z * s;
    r.m[1][1] = y * y * t + c;
    r.m[1][2] = y * z * t + x * s;
    r.m[2][0] = z * x * t + y * s;
    r.m[2][1] = y * z * t - x * s;
    r.m[2][2] = z * z * t + c;
    return r;
}

// Relies on length 1, as nothing is divided by the length. For a turn about Z, z = sin(angle/2)
// and w = cos(angle/2), so element (0, 0) is 1 - 2zz = cos(angle) and (0, 1) is 2wz = sin(angle).
Matrix rotationQuaternion(const Quaternion& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix r;
    r.m[0][0] = 1.0f - 2.0f * (yy + zz);
    r.m[0][1] = 2.0f * (xy + wz);
    r.m[0][2] = 2.0f * (xz - wy);
    r.m[1][0] = 2.0f * (xy - wz);
    r.m[1][1] = 1.0f - 2.0f * (xx + zz);
    r.m[1][2] = 2.0f * (yz + wx);
    r.m[2][0] = 2.0f * (xz + wy);
    r.m[2][1] = 2.0f * (yz - wx);
    r.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Quaternion quaternionRotationMatrix(const Matrix& a)
{
    // The largest of |x|, |y|, |z|, |w| is taken from the diagonal first, so
    // the square root never sees a small or negative number.
    const float r00 = a.m[0][0], r01 = a.m[0][1], r02 = a.m[0][2];
    const float r10 = a.m[1][0], r11 = a.m[1][1], r12 = a.m[1][2];
    const float r20 = a.m[2][0], r21 = a.m[2][1], r22 = a.m[2][2];
    // For a rotation matrix r22 = 1 - 2(xx + yy), so this branch means that x and y hold at least
    // half of the squared length. The sign of dif10 = 2(yy - xx) then picks the larger of the two,
    // whose square is at least 1/4.
    if (r22 <= 0.0f) {
        const float dif10 = r11 - r00;
        const float omr22 = 1.0f - r22;
        if (dif10 <= 0.0f) {
            // Equals 4xx, so inv is 1 / (4|x|) and four * inv is |x|. The sums and differences of
            // mirrored elements are 4xy, 4xz and 4wx, which inv turns into the other components.
            const float four = omr22 - dif10;
            const float inv = 0.5f / std::sqrt(four);
            return {four * inv, (r01 + r10) * inv, (r02 + r20) * inv, (r12 - r21) * inv};
        }
        const float four = omr22 + dif10;
        const float inv = 0.5f / std::sqrt(four);
        return {(r01 + r10) * inv, four * inv, (r12 + r21) * inv, (r20 - r02) * inv};
    }
    // Equals 2(ww - zz), so its sign picks the larger of z and w in the same way.
    const float sum10 = r11 + r00;
    const float opr22 = 1.0f + r22;
    if (sum10 <= 0.0f) {
        const float four = opr22 - sum10;
        const float inv = 0.5f / std::sqrt(four);
        return {(r02 + r20) * inv, (r12 + r21) * inv, four * inv, (r01 - r10) * inv};
    }
    // For the identity this is 2 + 2 = 4 and inv is 0.25, which gives (0, 0, 0, 1).
    const float four = opr22 + sum10;
    const float inv = 0.5f / std::sqrt(four);
    return {(r12 - r21) * inv, (r20 - r02) * inv, (r01 - r10) * inv, four * inv};
}

Matrix inverse(const Matrix& a, float* determinant)
{
    // Cofactors by 2 × 2 minors of the upper and lower row pairs.
    const float(&m)[4][4] = a.m;
    // The s values are the minors of rows 0 and 1, the c values those of rows 2 and 3. Minors
    // whose numbers add up to 5 use complementary columns: s0 takes columns 0 and 1, c5 columns 2
    // and 3.
    const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the division, so a caller can test it for 0 when the elements are of no use.
    if (determinant != nullptr) {
        *determinant = det;
    }
    const float inv = 1.0f / det;
    Matrix r;
    // Each element is a cofactor of the transposed position, divided by the determinant. For a
    // scaling by 2 on three axes, c5 is 2 and det is 8, so this one is 2 * 2 / 8 = 0.5.
    r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * inv;
    r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * inv;
    r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * inv;
    r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * inv;
    r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * inv;
    r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * inv;
    r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * inv;
    r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * inv;
    r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * inv;
    r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * inv;
    r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * inv;
    r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * inv;
    r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * inv;
    r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * inv;
    r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * inv;
    r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * inv;
    return r;
}

Matrix lookToLH(const Vector4& eye, const Vector4& direction, const Vector4& up)
{
    const Vector4 r2 = normalize3(direction);
    // up needs neither length 1 nor a right angle to direction, since only its part across
    // direction counts. If it is parallel to direction the cross product is 0, and r0 and r1 both
    // become zero vectors.
    const Vector4 r0 = normalize3(cross3(up, r2));
    // Needs no normalising, as r2 and r0 are unit vectors at right angles.
    const Vector4 r1 = cross3(r2, r0);
    const Vector4 negEye{-eye.x, -eye.y, -eye.z, 0.0f};
    Matrix r;
    // The axes go into the columns, not the rows: this transposes the camera's rotation and so
    // inverts it.
    r.m[0][0] = r0.x;
    r.m[1][0] = r0.y;
    r.m[2][0] = r0.z;
    r.m[0][1] = r1.x;
    r.m[1][1] = r1.y;
    r.m[2][1] = r1.z;
    r.m[0][2] = r2.x;
    r.m[1][2] = r2.y;
    r.m[2][2] = r2.z;
    // The last row moves the eye to the origin, measured along the new axes. With the eye at (0,
    // 0, -5) looking along +Z, element (3, 2) is 5, so the world's origin lies 5 in front.
    r.m[3][0] = dot3(r0, negEye);
    r.m[3][1] = dot3(r1, negEye);
    r.m[3][2] = dot3(r2, negEye);
    return r;
}

Vector4 transform(const Vector4& v, const Matrix& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

}  // namespace Platform::Math
