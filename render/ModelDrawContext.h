#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media/ModelDrawTarget.h"

namespace Media {
class ModelBuffer;
}

namespace Render {

class RenderVideoTargetObject;

// A model drawn through an object's render context: each mesh becomes the
// context's vertex list and placement, and the object's output effect draws it
// into the context's target.
class ModelDrawContext final : public Media::ModelDrawTarget {
public:
    using TextureSource = std::function<std::shared_ptr<Media::ResourceBuffer>(const std::wstring& path)>;

    // Textures come from the VRAM cache unless a source is given.
    explicit ModelDrawContext(RenderVideoTargetObject& context, TextureSource textures = {});

    Placement getPlacement() const override;
    void setPlacement(const Placement& placement) override;
    void setSampler(std::shared_ptr<Platform::Gpu::SamplerState> sampler) override;
    void setVertexList(std::shared_ptr<Media::VertexList> list) override;
    std::shared_ptr<Media::ResourceBuffer> getImageResource(const std::wstring& path) override;
    void outputVideo(const std::shared_ptr<Media::ResourceBuffer>& texture) override;
    void releaseDrawResources() override;

private:
    RenderVideoTargetObject& context_;
    TextureSource textures_;
};

// Draws the model with a copy of the object's context, as the model input does.
void drawModel(const Media::ModelBuffer& model, const RenderVideoTargetObject& context);

}  // namespace Render
