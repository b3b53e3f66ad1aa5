#include "render/RenderVideoTargetObject.h"

#include <cmath>
#include <numbers>

namespace Render {

namespace {

constexpr float degreeToRadian = std::numbers::pi_v<float> / 180.0f;
constexpr double radianToDegree = 180.0 / std::numbers::pi;

}  // namespace

Platform::Math::Quaternion RenderVideoTargetObject::rotationToQuaternion(float x, float y, float z)
{
    const Platform::Math::Quaternion qx = Platform::Math::rotationNormal(1.0f, 0.0f, 0.0f, x * degreeToRadian);
    const Platform::Math::Quaternion qy = Platform::Math::rotationNormal(0.0f, 1.0f, 0.0f, y * degreeToRadian);
    const Platform::Math::Quaternion qz = Platform::Math::rotationNormal(0.0f, 0.0f, 1.0f, z * degreeToRadian);
    return Platform::Math::multiply(Platform::Math::multiply(qz, qy), qx);
}

RenderVideoTargetObject::Rotation RenderVideoTargetObject::quaternionToRotation(const Platform::Math::Quaternion& q)
{
    // In double from the normalised quaternion, so that the matrix is an exact
    // rotation and the angles stay accurate close to Y = ±90.
    double x = q.x;
    double y = q.y;
    double z = q.z;
    double w = q.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length > 0.0) {
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    }
    // Rows of the rotation matrix (row vectors): M = Rz·Ry·Rx.
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m01 = 2.0 * (x * y + z * w);
    const double m10 = 2.0 * (x * y - z * w);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m20 = 2.0 * (x * z + y * w);
    const double m21 = 2.0 * (y * z - x * w);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    Rotation result;
    const double cosY = std::hypot(m21, m22);
    if (cosY < 1e-12 || std::fabs(m20) >= 1.0) {
        // The sine of Y reached ±1: only Z ± X is defined, so X is 0.
        result.y = static_cast<float>(m20 > 0.0 ? 90.0 : -90.0);
        result.x = 0.0f;
        result.z = static_cast<float>(std::atan2(m01, m11) * radianToDegree);
        return result;
    }
    result.x = static_cast<float>(std::atan2(-m21, m22) * radianToDegree);
    result.y = static_cast<float>(std::atan2(m20, cosY) * radianToDegree);
    result.z = static_cast<float>(std::atan2(-m10, m00) * radianToDegree);
    return result;
}

}  // namespace Render
