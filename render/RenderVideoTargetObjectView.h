#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/Matrix.h"

namespace Edit {
class Object;
}
namespace Media {
class RenderBuffer;
}
namespace Platform::Gpu {
class SamplerState;
}

namespace Render {

class RenderVideoTargetObject;

// A layer's offset as a clip-space translation, with the offset in pixels for
// outputs that draw pixel for pixel.
struct LayerMatrix {
    Platform::Math::Matrix matrix;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Where and how an object is drawn: filled by the input, control and output
// effects, read by the output stage and the handles.
struct RenderVideoTargetObjectView {
    // Pixels; y grows downwards, z away from the viewer.
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Degrees.
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    // 1 is 100 %.
    float scale[3] = {1.0f, 1.0f, 1.0f};
    // The pivot, relative to the image centre.
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float alpha = 1.0f;
    float glossiness = 0.7f;
    std::int32_t blend = 0;
    // None: the default sampler.
    std::shared_ptr<Platform::Gpu::SamplerState> sampler;
    bool hideBackFaces = false;
    // 0 none, 1 about the vertical axis, 2 facing the view direction, 3 also rolled by the tilt.
    std::int32_t billboard = 0;
    Media::RenderBuffer* target = nullptr;
    std::shared_ptr<Edit::Object> camera;
    // The innermost group control.
    std::shared_ptr<Edit::Object> group;
    std::shared_ptr<Edit::Object> composite;
    std::shared_ptr<LayerMatrix> layerMatrix;

    // The picture 1:1 at the origin: no move, turn, scale or pivot, fully opaque.
    void resetPlacement();

    // The rotation that turns an object towards the camera for the billboard
    // type (mode); the inverse group rotation, or none, without a camera.
    // context is the object's, whose camera and group controls answer.
    Platform::Math::Quaternion getBillboardQuaternion(const RenderVideoTargetObject& context, std::int32_t mode) const;
};

}  // namespace Render
