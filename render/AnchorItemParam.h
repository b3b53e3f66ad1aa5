#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Matrix.h"

namespace Edit {
class Object;
}

namespace Anchor {

// What obj.setanchor shares with its handles: the values they drag and the name
// they came from ("track", a comma list of tracks, or a value item).
struct SharedAnchor {
    std::vector<float> values;
    std::string name;
};

// One event on a handle, as the preview hands it to the handle's effect.
class AnchorItemParam {
public:
    static constexpr std::uint32_t twoAxis = 0x800000;
    static constexpr std::uint32_t threeAxis = 0x1000000;

    // The world offset at the depth of point that a mouse movement of dx, dy
    // preview pixels makes; view maps world points to preview pixels.
    static Platform::Math::Vector4 screenDeltaToWorld(const Platform::Math::Vector4& point,
                                                      const Platform::Math::Matrix& view, std::int32_t dx,
                                                      std::int32_t dy);

    std::int32_t index = 0;
    std::uint32_t flags = 0;
    // 1: a drag.
    std::int32_t event = 0;
    Platform::Math::Matrix view = Platform::Math::identity();
    Platform::Math::Vector4 point;
    Platform::Math::Vector4 position;
    // Left by the previous event of the same drag, so each event applies only its own step.
    Platform::Math::Vector4 offset;
    std::int32_t section = 0;
    std::shared_ptr<SharedAnchor> shared;
    std::weak_ptr<Edit::Object> object;
    // The mouse movement since the drag began, in preview pixels.
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
};

}  // namespace Anchor
