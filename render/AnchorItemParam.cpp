#include "render/AnchorItemParam.h"

namespace Anchor {

Platform::Math::Vector4 AnchorItemParam::screenDeltaToWorld(const Platform::Math::Vector4& point,
                                                           const Platform::Math::Matrix& view, std::int32_t dx,
                                                           std::int32_t dy)
{
    using Platform::Math::Vector4;
    const Vector4 source{point.x, point.y, point.z, 1.0f};
    const Vector4 screen = Platform::Math::transform(source, view);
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

}  // namespace Anchor
