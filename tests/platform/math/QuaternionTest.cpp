/*
 * Exercises the quaternion functions, from construction and products to interpolation and the
 * set-up of spline controls. Most inputs are turns about Z given in degrees, so that expected
 * results can be read off as angles. A product is judged by what it does to a vector, through
 * arithmetic that does not call the functions under test. Results are compared component by
 * component, so where a function has to choose between q and -q, that choice is tested too.
 */
#include "platform/math/Quaternion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace quaternion_test {

namespace {

using Platform::Math::Quaternion;

constexpr float pi = std::numbers::pi_v<float>;

// The components hold the half angle, so 90 degrees gives z = w = 0.707. Angles are not reduced:
// 350 gives w = cos(175), which is negative, and so the opposite sign to the same rotation written
// as -10.
Quaternion aboutZ(float degrees)
{
    return Platform::Math::rotationNormal(0.0f, 0.0f, 1.0f, degrees * pi / 180.0f);
}

// v' = q v q* with the Hamilton product, written out independently.
std::array<float, 3> rotate(const std::array<float, 3>& v, const Quaternion& q)
{
    // With u = (x, y, z) this is t = 2 (u × v), and the result is v + w t + u × t. The shortcut
    // holds only for a quaternion of length one.
    const float tx = 2.0f * (q.y * v[2] - q.z * v[1]);
    const float ty = 2.0f * (q.z * v[0] - q.x * v[2]);
    const float tz = 2.0f * (q.x * v[1] - q.y * v[0]);
    return {v[0] + q.w * tx + (q.y * tz - q.z * ty), v[1] + q.w * ty + (q.z * tx - q.x * tz),
            v[2] + q.w * tz + (q.x * ty - q.y * tx)};
}

// A quaternion and its negative count as different here, although they rotate alike.
void expectNear(const Quaternion& a, const Quaternion& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

TEST(QuaternionTest, RotationAboutAnAxis)
{
    const Quaternion q = Platform::Math::rotationNormal(0.0f, 1.0f, 0.0f, pi / 3.0f);
    // Half of 60 degrees is 30, so y = sin(30) = 0.5 and w = cos(30).
    expectNear(q, {0.0f, 0.5f, 0.0f, std::sqrt(3.0f) / 2.0f});
}

TEST(QuaternionTest, MultiplyRotatesByTheFirstThenTheSecond)
{
    const Quaternion a = aboutZ(90.0f);
    const Quaternion b = Platform::Math::rotationNormal(1.0f, 0.0f, 0.0f, pi / 2.0f);
    // (1, 0, 0) turns to (0, 1, 0) about Z, then to (0, 0, 1) about X.
    const std::array<float, 3> v = rotate({1.0f, 0.0f, 0.0f}, Platform::Math::multiply(a, b));
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 0.0f, 1e-6f);
    EXPECT_NEAR(v[2], 1.0f, 1e-6f);
    // The other order ends elsewhere: about X leaves (1, 0, 0), about Z gives (0, 1, 0).
    const std::array<float, 3> w = rotate({1.0f, 0.0f, 0.0f}, Platform::Math::multiply(b, a));
    EXPECT_NEAR(w[1], 1.0f, 1e-6f);
}

TEST(QuaternionTest, NormalizeScalesToLengthOneAndKeepsZero)
{
    // The lengths are 5 and 4. The zero quaternion has no direction to scale and must come back as
    // zero, not NaN.
    expectNear(Platform::Math::normalize({0.0f, 3.0f, 0.0f, 4.0f}), {0.0f, 0.6f, 0.0f, 0.8f});
    expectNear(Platform::Math::normalize({-2.0f, 2.0f, -2.0f, 2.0f}), {-0.5f, 0.5f, -0.5f, 0.5f});
    expectNear(Platform::Math::normalize({0.0f, 0.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 0.0f, 0.0f});
}

TEST(QuaternionTest, InverseLnAndExp)
{
    // Two turns about different axes give a unit quaternion with x, y, z and w all in play.
    const Quaternion q = Platform::Math::multiply(aboutZ(40.0f), Platform::Math::rotationNormal(0.6f, 0.8f, 0.0f, 1.1f));
    expectNear(Platform::Math::multiply(q, Platform::Math::inverse(q)), {0.0f, 0.0f, 0.0f, 1.0f});
    expectNear(Platform::Math::exp(Platform::Math::ln(q)), q);
    EXPECT_EQ(Platform::Math::ln(q).w, 0.0f);
    // ln of the identity is zero, exp of zero the identity.
    expectNear(Platform::Math::ln({0.0f, 0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f, 0.0f});
    expectNear(Platform::Math::exp({0.0f, 0.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 0.0f, 1.0f});
    // Zero has no inverse; the result is zero instead of a division by its length.
    expectNear(Platform::Math::inverse(Quaternion{0.0f, 0.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 0.0f, 0.0f});
}

TEST(QuaternionTest, SlerpTakesTheShorterArc)
{
    expectNear(Platform::Math::slerp(aboutZ(0.0f), aboutZ(90.0f), 0.5f), aboutZ(45.0f));
    // A quarter of the 60 degrees between the ends: 10 + 15 = 25.
    expectNear(Platform::Math::slerp(aboutZ(10.0f), aboutZ(70.0f), 0.25f), aboutZ(25.0f));
    // 0 to 350 goes back through -5, not forward through 175.
    expectNear(Platform::Math::slerp(aboutZ(0.0f), aboutZ(350.0f), 0.5f), aboutZ(-5.0f));
    // The same rotation with the other sign is no turn at all.
    const Quaternion q = aboutZ(30.0f);
    // The dot product is -1, so the second end is negated first; the result then stays at q, with
    // the sign of the first end, for any blend factor.
    expectNear(Platform::Math::slerp(q, {-q.x, -q.y, -q.z, -q.w}, 0.7f), q);
}

TEST(QuaternionTest, SlerpBlendsNearlyEqualQuaternionsLinearly)
{
    const Quaternion q0{0.0f, 0.0f, 0.0f, 1.0f};
    // The dot product is exactly 1, where weights divided by the sine of the angle would divide by
    // zero. The expected result is the plain blend, z = 0.25 * 0.003 = 0.00075 and w = 1, with no
    // rescaling.
    const Quaternion q1{0.0f, 0.0f, 0.003f, 1.0f};  // cosine above 1 - 1e-5, length not 1
    const Quaternion r = Platform::Math::slerp(q0, q1, 0.25f);
    EXPECT_FLOAT_EQ(r.z, 0.25f * 0.003f);
    EXPECT_FLOAT_EQ(r.w, 1.0f);
}

TEST(QuaternionTest, SquadSetupOfAUniformTurnKeepsTheEnds)
{
    // At both ends the step back and the step forward are 30 degrees each and cancel out, so the
    // controls fall on the ends themselves.
    const Platform::Math::SquadControls c =
        Platform::Math::squadSetup(aboutZ(-30.0f), aboutZ(0.0f), aboutZ(30.0f), aboutZ(60.0f));
    expectNear(c.a, aboutZ(0.0f), 1e-5f);
    expectNear(c.b, aboutZ(30.0f), 1e-5f);
    expectNear(c.c, aboutZ(30.0f));
}

TEST(QuaternionTest, SquadSetupChoosesSigns)
{
    const Quaternion qa = aboutZ(-20.0f);
    const Quaternion q0 = aboutZ(10.0f);
    const Quaternion q1 = aboutZ(50.0f);
    const Quaternion qb = aboutZ(70.0f);
    const Platform::Math::SquadControls plain = Platform::Math::squadSetup(qa, q0, q1, qb);
    const auto negate = [](const Quaternion& q) { return Quaternion{-q.x, -q.y, -q.z, -q.w}; };
    // All but q0 are negated, which leaves the rotations as they were. The set-up must bring the
    // signs back in line with q0, so the results equal the plain ones, and the last check compares
    // with q1 as it was before negation.
    const Platform::Math::SquadControls flipped =
        Platform::Math::squadSetup(negate(qa), q0, negate(q1), negate(qb));
    expectNear(flipped.a, plain.a, 1e-6f);
    expectNear(flipped.b, plain.b, 1e-6f);
    expectNear(flipped.c, q1);
    // An uneven turn moves the controls off the ends: -30, +40, +20 degrees.
    EXPECT_GT(std::fabs(plain.a.z - q0.z), 1e-3f);
}

}  // namespace

}  // namespace quaternion_test
