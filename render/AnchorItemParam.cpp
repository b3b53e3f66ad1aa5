/*
 * Converts between world points and preview pixels during a drag: it projects a point, carries a
 * pixel offset back into the world at the point's own depth, and measures how far a movement
 * turned about a centre.
 */
#include "render/AnchorItemParam.h"

#include <algorithm>
#include <cmath>

namespace Anchor {

Platform::Math::Vector4 AnchorItemParam::screenDeltaToWorld(const Platform::Math::Vector4& point,
                                                           const Platform::Math::Matrix& view, std::int32_t dx,
                                                           std::int32_t dy)
{
    using Platform::Math::Vector4;
    const Vector4 source{point.x, point.y, point.z, 1.0f};
    // Left undivided by w, so a shift of dx pixels has to be added as dx * w: at w 2, 10 pixels
    // add 20.
    const Vector4 screen = Platform::Math::transform(source, view);
    // A point on the eye's plane has no pixel to move from; with a zero offset mousePoint returns
    // the start point itself.
    if (screen.w == 0.0f) {
        return {};
    }
    // Moved on the screen at the same depth, then back into the world.
    const Vector4 moved{screen.x + static_cast<float>(dx) * screen.w, screen.y + static_cast<float>(dy) * screen.w,
                        screen.z, screen.w};
    const Vector4 world = Platform::Math::transform(moved, Platform::Math::inverse(view));
    if (world.w == 0.0f) {
        return {};
    }
    return {world.x / world.w - source.x, world.y / world.w - source.y, world.z / world.w - source.z, 0.0f};
}

Platform::Math::Vector4 AnchorItemParam::projectToScreen(const Platform::Math::Vector4& point,
                                                         const Platform::Math::Matrix& view)
{
    const Platform::Math::Vector4 screen =
        Platform::Math::transform({point.x, point.y, point.z, 1.0f}, view);
    if (screen.w == 0.0f) {
        return {};
    }
    return {screen.x / screen.w, screen.y / screen.w, screen.z / screen.w, 1.0f};
}

Platform::Math::Vector4 AnchorItemParam::mousePoint() const
{
    const Platform::Math::Vector4 offset = screenDeltaToWorld(point, view, mouseX, mouseY);
    return {point.x + offset.x, point.y + offset.y, point.z + offset.z, 1.0f};
}

double AnchorItemParam::turnAbout(double ux, double uy) const
{
    const double vx = ux - dx;
    const double vy = uy - dy;
    const double lu = std::hypot(ux, uy);
    const double lv = std::hypot(vx, vy);
    if (lu == 0.0 || lv == 0.0) {
        return 0.0;
    }
    // Clamping keeps rounding from handing acos a value beyond 1, which would give NaN. The cap is
    // 0.001 radians per pixel of the shorter arm: 0.1 at 100 pixels.
    const double angle =
        std::min(std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0)), std::min(lu, lv) * 0.001);
    // From (100, 0) to (100, 10) the cross product is 1000: clockwise, as y runs down.
    return vx * uy - vy * ux < 0.0 ? -angle : angle;
}

}  // namespace Anchor
