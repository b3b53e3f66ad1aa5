#pragma once

#include "platform/math/Quaternion.h"
#include "render/RenderVideoTargetObjectView.h"
#include "render/SectionTime.h"

#include <cstdint>
#include <memory>

namespace Edit {
class LayerObjectManager;
class Object;
}  // namespace Edit

namespace Render {

class ResourceCache;

// Least form of the per-object render context: the fields the effect
// framework reads. Copies share what the pointers refer to.
class RenderVideoTargetObject {
public:
    struct Rotation {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    Edit::LayerObjectManager* layers = nullptr;
    std::int32_t frame = 0;
    double time = 0.0;
    std::shared_ptr<Edit::Object> object;
    std::int32_t layer = 0;
    // Which copy of the object is drawn when it is drawn several times.
    std::int32_t instanceIndex = 0;
    SectionTime sectionTime;
    ResourceCache* resourceCache = nullptr;
    bool extendedColor = false;
    RenderVideoTargetObjectView view;

    // Angles in degrees; rotates about Z first, then Y, then X (row vectors).
    static Platform::Math::Quaternion rotationToQuaternion(float x, float y, float z);
    // Angles that give q back; at Y = ±90 the X angle is 0.
    static Rotation quaternionToRotation(const Platform::Math::Quaternion& q);
};

}  // namespace Render
