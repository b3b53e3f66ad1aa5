#pragma once

#include <memory>
#include <string>

namespace Platform::Gpu {
class SamplerState;
}

namespace Media {

class ResourceBuffer;
class VertexList;

// The part of an object's render context that model drawing touches; the
// render pipeline gives it over its per-object context.
class ModelDrawTarget {
public:
    struct Placement {
        float scale[3] = {1.0f, 1.0f, 1.0f};
        float alpha = 1.0f;
    };

    virtual ~ModelDrawTarget() = default;

    virtual Placement getPlacement() const = 0;
    virtual void setPlacement(const Placement& placement) = 0;
    // None: the output stage's default.
    virtual void setSampler(std::shared_ptr<Platform::Gpu::SamplerState> sampler) = 0;
    // None clears the context's list.
    virtual void setVertexList(std::shared_ptr<VertexList> list) = 0;
    // The texture of a still image (the VRAM cache).
    virtual std::shared_ptr<ResourceBuffer> getImageResource(const std::wstring& path) = 0;
    // The object's output effect draws the context's vertex list with the texture or none.
    virtual void outputVideo(const std::shared_ptr<ResourceBuffer>& texture) = 0;
    // Lets go of what one draw put into the context.
    virtual void releaseDrawResources() = 0;

protected:
    ModelDrawTarget() = default;
    ModelDrawTarget(const ModelDrawTarget&) = default;
    ModelDrawTarget& operator=(const ModelDrawTarget&) = default;
};

}  // namespace Media
