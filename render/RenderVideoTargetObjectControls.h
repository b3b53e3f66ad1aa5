#pragma once

#include <cstdint>

#include "platform/math/Matrix.h"

namespace Render {

class RenderVideoTargetObject;

// What a group control gives the objects of its range. The context is the one
// of the object drawn under the group.
class GroupTransform {
public:
    virtual ~GroupTransform() = default;
    virtual Platform::Math::Matrix getWorldMatrix(const RenderVideoTargetObject& context) = 0;
    virtual Platform::Math::Matrix getViewMatrix(const RenderVideoTargetObject& context) = 0;
    virtual Platform::Math::Quaternion getRotation(const RenderVideoTargetObject& context) = 0;

    // The layer of the enclosing group control, −1 for none; the section sets it
    // as it meets the control, so only the layer walk's thread writes it.
    std::int32_t parentGroupLayer = -1;
};

// What a camera control gives the objects of its range.
class CameraTransform {
public:
    virtual ~CameraTransform() = default;
    virtual Platform::Math::Matrix getViewProjectionMatrix(const RenderVideoTargetObject& context) = 0;
    virtual Platform::Math::Vector4 getEye(const RenderVideoTargetObject& context) = 0;
    virtual Platform::Math::Vector4 getDirection(const RenderVideoTargetObject& context) = 0;
    // Radians.
    virtual float getTilt(const RenderVideoTargetObject& context) = 0;
    // The point (fourth component 1) the edit preview's guides of the context's frame draw
    // their axes through: the focused object's position.
    virtual void setMarker(const RenderVideoTargetObject&, const Platform::Math::Vector4&) {}
};

// What an object composite gives the objects drawn into its image.
class CompositeTransform {
public:
    virtual ~CompositeTransform() = default;
    virtual Platform::Math::Matrix getWorldMatrix(const RenderVideoTargetObject& context) = 0;
    virtual Platform::Math::Matrix getViewMatrix(const RenderVideoTargetObject& context) = 0;
    virtual Platform::Math::Matrix getParentMatrix(const RenderVideoTargetObject& context) = 0;
};

}  // namespace Render
