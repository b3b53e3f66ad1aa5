/*
 * Composes, inverts and interpolates rotations held as quaternions, without shared state. The
 * local helpers work on all four components alike and carry the arithmetic of slerp and
 * squadSetup. squadSetup goes through logarithms: it expresses the neighbours relative to the two
 * inner keys, averages them there and returns through exp. q and -q describe the same rotation, so
 * both interpolation functions settle signs before they blend.
 */
#include "platform/math/Quaternion.h"

#include <cfloat>
#include <cmath>

namespace Platform::Math {

namespace {

Quaternion add(const Quaternion& a, const Quaternion& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

Quaternion subtract(const Quaternion& a, const Quaternion& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

Quaternion negate(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, -q.w};
}

Quaternion scale(const Quaternion& q, float s)
{
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}

// The sign of q that lies nearer to reference.
Quaternion nearerSign(const Quaternion& q, const Quaternion& reference)
{
    // The sum is shorter than the difference exactly when the dot product is negative. A tie keeps
    // q.
    return lengthSq(add(reference, q)) < lengthSq(subtract(reference, q)) ? negate(q) : q;
}

}  // namespace

Quaternion rotationNormal(float axisX, float axisY, float axisZ, float angle)
{
    // Half the angle, because a quaternion acts on a vector from both sides: half a turn about Z
    // is (0, 0, 1, 0).
    const float s = std::sin(0.5f * angle);
    return {axisX * s, axisY * s, axisZ * s, std::cos(0.5f * angle)};
}

Quaternion multiply(const Quaternion& a, const Quaternion& b)
{
    // Hamilton product b·a.
    return {
        b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
        b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
        b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
        b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z,
    };
}

float dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float lengthSq(const Quaternion& q)
{
    return dot(q, q);
}

Quaternion normalize(const Quaternion& q)
{
    const float length = std::sqrt(lengthSq(q));
    // Written as a negation so that a NaN length is caught together with 0.
    if (!(length > 0.0f)) {
        return q;
    }
    const float reciprocal = 1.0f / length;
    return {q.x * reciprocal, q.y * reciprocal, q.z * reciprocal, q.w * reciprocal};
}

Quaternion inverse(const Quaternion& q)
{
    const float l = lengthSq(q);
    if (l <= FLT_EPSILON) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // For length 1 this is just the conjugate. (0, 0, 0, 2) has l = 4 and gives w = 0.5.
    return {-q.x / l, -q.y / l, -q.z / l, q.w / l};
}

Quaternion ln(const Quaternion& q)
{
    const float oneMinusEpsilon = 1.0f - 0.00001f;
    const Quaternion vector{q.x, q.y, q.z, 0.0f};
    // Near w = 1 theta / sin(theta) tends to 1, so the vector part is already the result. The
    // negated test also keeps NaN and values beyond 1 away from acos.
    if (!(std::fabs(q.w) <= oneMinusEpsilon)) {
        return vector;
    }
    const float theta = std::acos(q.w);
    // The vector part is axis·sin(theta); this makes it axis·theta.
    return scale(vector, theta / std::sin(theta));
}

Quaternion exp(const Quaternion& q)
{
    const float theta = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    Quaternion result{q.x, q.y, q.z, 0.0f};
    // Around 0 the factor s / theta tends to 1, so the vector part stays as it is and 0 / 0 is
    // avoided.
    if (!(std::fabs(theta) <= FLT_EPSILON)) {
        result = scale(result, s / theta);
    }
    result.w = c;
    return result;
}

Quaternion slerp(const Quaternion& q0, const Quaternion& q1, float t)
{
    const float oneMinusEpsilon = 1.0f - 0.00001f;
    float cosOmega = dot(q0, q1);
    // A negative cosine means q1 lies on the longer way round. Its weight takes the sign below, so
    // t = 1 then ends at -q1, the same rotation.
    const float sign = cosOmega < 0.0f ? -1.0f : 1.0f;
    cosOmega *= sign;
    float s0 = 1.0f - t;
    float s1 = t;
    // Above this limit sinOmega is too near 0 to divide by. At cosOmega = 0 and t = 0.5 both
    // weights become sin(45°), about 0.707.
    if (cosOmega < oneMinusEpsilon) {
        const float sinOmega = std::sqrt(1.0f - cosOmega * cosOmega);
        const float omega = std::atan2(sinOmega, cosOmega);
        const float invSinOmega = 1.0f / sinOmega;
        s0 = std::sin(s0 * omega) * invSinOmega;
        s1 = std::sin(s1 * omega) * invSinOmega;
    }
    s1 *= sign;
    return add(scale(q0, s0), scale(q1, s1));
}

SquadControls squadSetup(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2, const Quaternion& q3)
{
    const Quaternion sq2 = nearerSign(q2, q1);
    const Quaternion sq0 = nearerSign(q0, q1);
    // Compared with sq2, not q2, so the signs stay consistent along the whole chain.
    const Quaternion sq3 = nearerSign(q3, sq2);

    const Quaternion invQ1 = inverse(q1);
    const Quaternion invQ2 = inverse(sq2);
    const Quaternion lnQ0 = ln(multiply(invQ1, sq0));
    const Quaternion lnQ2 = ln(multiply(invQ1, sq2));
    const Quaternion lnQ1 = ln(multiply(invQ2, q1));
    const Quaternion lnQ3 = ln(multiply(invQ2, sq3));

    // With evenly spaced keys about one axis the two logarithms cancel, exp gives the identity and
    // the control point is q1 itself.
    const Quaternion expQ02 = exp(scale(add(lnQ0, lnQ2), -0.25f));
    const Quaternion expQ13 = exp(scale(add(lnQ1, lnQ3), -0.25f));
    // sq2 is returned because the second control point was worked out for that sign.
    return {multiply(q1, expQ02), multiply(sq2, expQ13), sq2};
}

}  // namespace Platform::Math
