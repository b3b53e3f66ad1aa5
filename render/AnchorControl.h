#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Matrix.h"

namespace Edit {
class Object;
}

namespace Anchor {

// What the preview knows of a frame's handles while one of them is dragged: where
// every object's position handle lies, for snapping.
class AnchorControl {
public:
    struct ObjectPosition {
        const Edit::Object* object = nullptr;
        // In the scene's normalised coordinates: x from -1 (left) to 1, y from -1 (bottom) to 1.
        float x = 0.0f;
        float y = 0.0f;
        // The object moves with the drag (it is selected with the dragged one).
        bool moving = false;
    };

    // The world offset (scene pixels, y down) that brings the dragged object's positions, moved
    // by moved so far, onto another object's within 8 preview pixels on each axis; 0 on an
    // axis without such a match. together: every object moving with the drag snaps, not only
    // the dragged one.
    Platform::Math::Vector4 snap(const Edit::Object* dragged, bool together,
                                 const Platform::Math::Vector4& moved) const;

    std::vector<ObjectPosition> objects;
    float sceneWidth = 1.0f;
    float sceneHeight = 1.0f;
    std::int32_t previewWidth = 1;
    std::int32_t previewHeight = 1;
};

}  // namespace Anchor
