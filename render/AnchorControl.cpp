#include "render/AnchorControl.h"

#include <algorithm>
#include <cmath>

namespace Anchor {

namespace {

constexpr float kSnapPixels = 8.0f;

}  // namespace

Platform::Math::Vector4 AnchorControl::snap(const Edit::Object* dragged, bool together,
                                            const Platform::Math::Vector4& moved) const
{
    const float halfWidth = sceneWidth * 0.5f;
    const float halfHeight = sceneHeight * 0.5f;
    const float reachX = kSnapPixels / std::max(static_cast<float>(previewWidth) * 0.5f, 1.0f);
    const float reachY = kSnapPixels / std::max(static_cast<float>(previewHeight) * 0.5f, 1.0f);
    const float shiftX = halfWidth != 0.0f ? moved.x / halfWidth : 0.0f;
    const float shiftY = halfHeight != 0.0f ? -moved.y / halfHeight : 0.0f;
    auto isCandidate = [&](const ObjectPosition& entry) {
        return together ? entry.moving : entry.object == dragged;
    };
    float correctX = 0.0f;
    float correctY = 0.0f;
    for (const ObjectPosition& candidate : objects) {
        if (!isCandidate(candidate)) {
            continue;
        }
        const float x = candidate.x + shiftX;
        const float y = candidate.y + shiftY;
        for (const ObjectPosition& target : objects) {
            if (target.object == dragged || target.moving) {
                continue;
            }
            // Later matches replace earlier ones.
            if (std::fabs(target.x - x) < reachX) {
                correctX = target.x - x;
            }
            if (std::fabs(target.y - y) < reachY) {
                correctY = target.y - y;
            }
        }
    }
    return {correctX * halfWidth, -correctY * halfHeight, 0.0f, 0.0f};
}

}  // namespace Anchor
