/*
 * Checks the conversion between Euler angles in degrees and quaternions in both directions. The
 * expected rotation is built independently from three axis matrices, so the forward test does not
 * lean on the code under test. The way back is then judged through the forward conversion, and
 * lastly against named angles. The helpers share one convention, in which a vector is a row and
 * the leftmost matrix acts first.
 */
#include "render/RenderVideoTargetObject.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Platform::Math::Quaternion;
using Render::RenderVideoTargetObject;

constexpr double degree = std::numbers::pi / 180.0;

// The result must start at zero because the inner loop accumulates into it.
Matrix product(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                m[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return m;
}

// Row-vector rotation matrices: v' = v · R.
Matrix rx(double a)
{
    const double c = std::cos(a * degree), s = std::sin(a * degree);
    return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}
Matrix ry(double a)
{
    const double c = std::cos(a * degree), s = std::sin(a * degree);
    return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}
Matrix rz(double a)
{
    const double c = std::cos(a * degree), s = std::sin(a * degree);
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// Row-vector matrix of a unit quaternion.
Matrix fromQuaternion(const Quaternion& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // Has to use the same row-vector layout as rx, ry and rz. A transposed matrix would describe
    // the inverse rotation, and the comparison would fail for nearly all angles.
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
             {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
             {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}}};
}

// A quaternion and its negation turn a vector the same way, so a negative dot product flips b
// before the components are compared.
void expectSameOrNegated(const Quaternion& a, const Quaternion& b, float tolerance)
{
    const float sign = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tolerance);
    EXPECT_NEAR(a.y, sign * b.y, tolerance);
    EXPECT_NEAR(a.z, sign * b.z, tolerance);
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

// Besides plain angles, these cover Y at exactly 90 and -90, Y just short of it, and angles beyond
// one turn.
const std::array<float, 3> angleCases[] = {
    {0, 0, 0},     {30, 0, 0},      {0, 45, 0},    {0, 0, 60},      {10, 20, 30},  {-70, 35, 120},
    {170, -80, -150}, {0, 90, 0},   {25, 90, -40}, {-60, -90, 15},  {359, 181, -720}, {45, 89.9f, 45},
};

TEST(RenderVideoTargetObjectTest, RotationToQuaternionTurnsAboutZThenYThenX)
{
    for (const auto& a : angleCases) {
        // For 10, 20, 30 this is rz(30) · ry(20) · rx(10), so Z acts on the vector first.
        const Matrix expected = product(product(rz(a[2]), ry(a[1])), rx(a[0]));
        const Matrix actual = fromQuaternion(RenderVideoTargetObject::rotationToQuaternion(a[0], a[1], a[2]));
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(actual[i][j], expected[i][j], 2e-6) << a[0] << " " << a[1] << " " << a[2];
            }
        }
    }
}

TEST(RenderVideoTargetObjectTest, QuaternionToRotationGivesTheRotationBack)
{
    for (const auto& a : angleCases) {
        const Quaternion q = RenderVideoTargetObject::rotationToQuaternion(a[0], a[1], a[2]);
        const RenderVideoTargetObject::Rotation r = RenderVideoTargetObject::quaternionToRotation(q);
        SCOPED_TRACE(::testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        // The angles themselves may differ from the input, since Y is folded into -90 to 90, so
        // the rotations are compared instead.
        expectSameOrNegated(RenderVideoTargetObject::rotationToQuaternion(r.x, r.y, r.z), q, 2e-6f);
        EXPECT_LE(std::fabs(r.y), 90.0f);
    }
    // Arbitrary unit quaternions, also ones that are not built from angles.
    const Quaternion others[] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.70710678f, 0.0f, -0.70710678f},
                                 {0.1f, -0.7f, 0.3f, 0.64031242f}, {-0.92f, 0.2f, 0.1f, 0.32186954f}};
    for (const Quaternion& q : others) {
        const RenderVideoTargetObject::Rotation r = RenderVideoTargetObject::quaternionToRotation(q);
        expectSameOrNegated(RenderVideoTargetObject::rotationToQuaternion(r.x, r.y, r.z), q, 2e-6f);
    }
}

TEST(RenderVideoTargetObjectTest, QuaternionToRotationNamesTheAngles)
{
    const RenderVideoTargetObject::Rotation r =
        RenderVideoTargetObject::quaternionToRotation(RenderVideoTargetObject::rotationToQuaternion(10, -20, 30));
    EXPECT_NEAR(r.x, 10.0f, 1e-4f);
    EXPECT_NEAR(r.y, -20.0f, 1e-4f);
    EXPECT_NEAR(r.z, 30.0f, 1e-4f);
    // At Y = 90 only Z + X is defined: X is reported as 0.
    const RenderVideoTargetObject::Rotation up =
        RenderVideoTargetObject::quaternionToRotation(RenderVideoTargetObject::rotationToQuaternion(25, 90, -40));
    // Exact comparison: the pole has to be reported as 90 itself, not as a value close to it.
    EXPECT_EQ(up.y, 90.0f);
    EXPECT_EQ(up.x, 0.0f);
    // Z + X is -40 + 25 = -15, all of it given to Z.
    EXPECT_NEAR(up.z, -15.0f, 1e-4f);
    const RenderVideoTargetObject::Rotation down =
        RenderVideoTargetObject::quaternionToRotation(RenderVideoTargetObject::rotationToQuaternion(-60, -90, 15));
    EXPECT_EQ(down.y, -90.0f);
    EXPECT_EQ(down.x, 0.0f);
    // At Y = -90 the difference Z - X remains: 15 - (-60) = 75.
    EXPECT_NEAR(down.z, 75.0f, 1e-4f);
}

}  // namespace
