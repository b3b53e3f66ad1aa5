/*
 * Exercises the matrix functions under the row-vector convention, in which transform takes the
 * vector first and the left factor of multiply acts first. Expected values come from small cases
 * worked by hand or from a second route to the same matrix, mostly by way of a quaternion, so that
 * an error in one route shows as a difference. Each test builds its own values and shares no state
 * with the others, so they can run in any order. Tolerances widen where large coordinates or
 * longer chains of products lose float precision.
 */
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Platform::Math::Matrix;
using Platform::Math::Quaternion;
using Platform::Math::Vector4;

// The tolerance is absolute and applies to each element; a failure prints the row and column it
// occurred at.
void expectIdentity(const Matrix& m, float tolerance)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, tolerance) << i << "," << j;
        }
    }
}

TEST(MatrixTest, ProductsApplyTheLeftMatrixFirst)
{
    // Scale by 2, then move by (1, 0, 0): (1, 1, 1) goes to (3, 2, 2).
    const Matrix m = Platform::Math::multiply(Platform::Math::scaling(2, 2, 2), Platform::Math::translation(1, 0, 0));
    // With w = 1 the translation counts: x = 1 * 2 + 1 = 3. Were the order reversed, x would be (1
    // + 1) * 2 = 4.
    const Vector4 p = Platform::Math::transform({1, 1, 1, 1}, m);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    EXPECT_FLOAT_EQ(p.w, 1.0f);
    // Directions do not move.
    EXPECT_FLOAT_EQ(Platform::Math::transform({1, 0, 0, 0}, m).x, 2.0f);
}

TEST(MatrixTest, InverseUndoesTheMatrixAndGivesTheDeterminant)
{
    // The axis already has length one, as 0.36 + 0.64 = 1.
    const Quaternion q = Platform::Math::rotationNormal(0.6f, 0.0f, 0.8f, 1.1f);
    Matrix m = Platform::Math::multiply(Platform::Math::scaling(2, 3, 0.5f), Platform::Math::rotationQuaternion(q));
    m = Platform::Math::multiply(m, Platform::Math::translation(10, -4, 7));
    // A non-zero element here makes the last column differ from (0, 0, 0, 1), so an inverse that
    // assumed an affine matrix would fail the identity checks below.
    m.m[0][3] = 0.01f;
    float determinant = 0.0f;
    const Matrix inverse = Platform::Math::inverse(m, &determinant);
    // Both orders are checked, so the result has to be an inverse from the left and from the
    // right.
    expectIdentity(Platform::Math::multiply(m, inverse), 1e-5f);
    expectIdentity(Platform::Math::multiply(inverse, m), 1e-5f);
    // Without the projective element: the scales' product.
    m.m[0][3] = 0.0f;
    // Only the determinant is wanted here: 2 * 3 * 0.5 = 3, since the rotation and the translation
    // each contribute a factor of 1.
    Platform::Math::inverse(m, &determinant);
    EXPECT_NEAR(determinant, 3.0f, 1e-5f);
    // A singular matrix gives no finite inverse.
    const Matrix flat = Platform::Math::scaling(1, 0, 1);
    // The zero y scale makes the determinant exactly 0. The check below accepts an infinity as
    // well as a NaN, because isfinite rejects both.
    const Matrix broken = Platform::Math::inverse(flat, &determinant);
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_FALSE(std::isfinite(broken.m[0][0]));
}

TEST(MatrixTest, QuaternionOfARotationMatrixGivesTheRotationBack)
{
    // 3.1, -2.9 and pi lie at or near a half turn, where w = cos(angle / 2) is close to zero
    // (about 0.02 for 3.1). A conversion that divided by w would lose its precision there.
    const float angles[][4] = {{0, 0, 1, 0.3f}, {1, 0, 0, 3.1f}, {0, 1, 0, -2.9f}, {0.48f, 0.6f, 0.64f, 2.5f},
                               {0, 0, 1, std::numbers::pi_v<float>}};
    for (const auto& a : angles) {
        const Quaternion q = Platform::Math::rotationNormal(a[0], a[1], a[2], a[3]);
        const Quaternion back = Platform::Math::quaternionRotationMatrix(Platform::Math::rotationQuaternion(q));
        // q and -q describe the same rotation, so the conversion may return either; the sign of
        // the dot product lines the two up before the components are compared.
        const float sign = Platform::Math::dot(q, back) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x, sign * q.x, 1e-5f);
        EXPECT_NEAR(back.y, sign * q.y, 1e-5f);
        EXPECT_NEAR(back.z, sign * q.z, 1e-5f);
        EXPECT_NEAR(back.w, sign * q.w, 1e-5f);
    }
}

TEST(MatrixTest, LookToPutsTheEyeAtTheOriginLookingAlongZ)
{
    const Vector4 eye{100, -50, 300, 1};
    // The length is sqrt(9 + 4 + 36) = 7, not one. The point at eye + direction must therefore
    // land at z = 7, which shows that the view keeps distances whatever the length of the
    // direction.
    const Vector4 direction{-3, 2, 6, 0};
    const Matrix view = Platform::Math::lookToLH(eye, direction, {0, 1, 0, 0});
    const Vector4 atEye = Platform::Math::transform(eye, view);
    // The tolerance is loose because eye coordinates of up to 300 are multiplied and must cancel
    // against the translation.
    EXPECT_NEAR(atEye.x, 0.0f, 1e-3f);
    EXPECT_NEAR(atEye.y, 0.0f, 1e-3f);
    EXPECT_NEAR(atEye.z, 0.0f, 1e-3f);
    const Vector4 ahead =
        Platform::Math::transform({eye.x + direction.x, eye.y + direction.y, eye.z + direction.z, 1}, view);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 7.0f, 1e-3f);
    // Up stays up: a point above the eye has y > 0 and no x.
    const Vector4 above = Platform::Math::transform({eye.x, eye.y + 1, eye.z, 1}, view);
    // The view is pitched, so y is less than 1: the direction's unit y is 2/7, which leaves sqrt(1
    // - 4/49), about 0.96.
    EXPECT_GT(above.y, 0.0f);
    EXPECT_NEAR(above.x, 0.0f, 1e-5f);
}

}  // namespace

namespace {

// Each axis rotation equals the rotation of the quaternion about the same axis, and turns
// the next axis towards the one after it for a quarter turn (left-handed).
TEST(MatrixTest, AxisRotationsMatchTheQuaternionAboutTheSameAxis)
{
    struct Row {
        const char* name;
        Matrix (*rotation)(float);
        float axis[3];
        Vector4 from;
        Vector4 quarterTurn;
    };
    const Row rows[] = {
        {"x", Platform::Math::rotationX, {1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"y", Platform::Math::rotationY, {0, 1, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}},
        {"z", Platform::Math::rotationZ, {0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}},
    };
    for (const Row& row : rows) {
        // The angles include a negative one and one beyond a half turn; for 5.0 the quaternion's
        // w, cos(2.5), is negative and the matrix must still agree.
        for (const float angle : {0.3f, -2.2f, 5.0f}) {
            const Matrix got = row.rotation(angle);
            const Matrix want = Platform::Math::rotationQuaternion(
                Platform::Math::rotationNormal(row.axis[0], row.axis[1], row.axis[2], angle));
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-6f) << row.name << " " << angle << " " << i << j;
                }
            }
        }
        // The float nearest pi / 2 has a cosine that is tiny but not zero, hence a tolerance
        // instead of exact equality.
        const Vector4 turned = Platform::Math::transform(row.from, row.rotation(std::numbers::pi_v<float> / 2));
        EXPECT_NEAR(turned.x, row.quarterTurn.x, 1e-6f) << row.name;
        EXPECT_NEAR(turned.y, row.quarterTurn.y, 1e-6f) << row.name;
        EXPECT_NEAR(turned.z, row.quarterTurn.z, 1e-6f) << row.name;
    }
}

// About any unit axis the matrix is the quaternion's rotation; about z it is rotationZ.
TEST(MatrixTest, RotationAboutANormalMatchesTheQuaternion)
{
    // The w of 5 in the first axis must have no effect, as the quaternion it is compared with is
    // built from x, y and z alone.
    const Vector4 axes[] = {{0.6f, 0.0f, 0.8f, 5.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {-0.48f, 0.6f, 0.64f, 0.0f}};
    for (const Vector4& axis : axes) {
        for (const float angle : {0.3f, -2.2f, 5.0f}) {
            // The overload taking a vector and an angle returns a matrix; the one taking four
            // floats returns a quaternion.
            const Matrix got = Platform::Math::rotationNormal(axis, angle);
            const Matrix want =
                Platform::Math::rotationQuaternion(Platform::Math::rotationNormal(axis.x, axis.y, axis.z, angle));
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-6f) << axis.x << " " << angle << " " << i << j;
                }
            }
        }
    }
    const Matrix z = Platform::Math::rotationNormal({0.0f, 0.0f, 1.0f, 0.0f}, 0.7f);
    const Matrix zAxis = Platform::Math::rotationZ(0.7f);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // This comparison allows only a few units in the last place, so elements that are zero
            // in one matrix must be practically zero in the other.
            EXPECT_FLOAT_EQ(z.m[i][j], zAxis.m[i][j]) << i << j;
        }
    }
}

TEST(MatrixTest, DotAndCrossOfThreeComponents)
{
    // Both w are 9 to show that they are left out: the dot product is -4 + 1 + 6 = 3, and would be
    // 84 with them. All values here are exact in binary, so exact equality holds.
    const Vector4 a{1.0f, 2.0f, 3.0f, 9.0f};
    const Vector4 b{-4.0f, 0.5f, 2.0f, 9.0f};
    EXPECT_EQ(Platform::Math::dot3(a, b), 3.0f);
    const Vector4 c = Platform::Math::cross3(a, b);
    EXPECT_EQ((std::vector<float>{c.x, c.y, c.z, c.w}), (std::vector<float>{2.5f, -14.0f, 8.5f, 0.0f}));
    // Left-handed as the library is: x × y = z.
    const Vector4 z = Platform::Math::cross3({1, 0, 0, 0}, {0, 1, 0, 0});
    EXPECT_EQ((std::vector<float>{z.x, z.y, z.z}), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST(MatrixTest, NormaliseThreeScalesXyzToLengthOneAndKeepsAZeroVector)
{
    // The length of (3, 0, -4) is 5. The w of 7 neither enters the length nor survives, as it
    // comes back as 0.
    const Vector4 unit = Platform::Math::normalize3({3.0f, 0.0f, -4.0f, 7.0f});
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_FLOAT_EQ(unit.z, -0.8f);
    EXPECT_EQ(unit.y, 0.0f);
    EXPECT_EQ(unit.w, 0.0f);
    // Dividing by a length of zero would give NaN, which compares unequal to 0 and would fail the
    // check.
    const Vector4 zero = Platform::Math::normalize3({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ((std::vector<float>{zero.x, zero.y, zero.z}), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

}  // namespace
