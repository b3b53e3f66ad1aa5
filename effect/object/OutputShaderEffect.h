#pragma once

#include <cstdint>
#include <memory>

#include "core/SelectList.h"
#include "media/RenderBuffer.h"
#include "render/RenderVideoTargetObjectView.h"

namespace Media {
class Direct3DService;
class ResourceBuffer;
class VertexList;
}  // namespace Media
namespace Platform::Gpu {
class SamplerState;
}
namespace Render {
class RenderVideoTargetObject;
}
namespace Resource {
class ShaderResources;
}

namespace Effect {

// The drawing part shared by the effects that put an object's picture into a
// frame or another picture. Each operation runs on the object thread and
// leaves no render target bound.
class OutputShaderEffect {
public:
    virtual ~OutputShaderEffect();

    // The "合成モード" values 0 to 12; scripts also set 20 to 23 and 30.
    static const System::SelectList& getBlendList();

    // No source draws the context's own (coloured) vertex list alone.
    void drawObject(Render::RenderVideoTargetObject& context, Media::RenderBuffer& frame,
                    Media::ResourceBuffer* source);
    void drawObjectToBuffer(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                            Media::ResourceBuffer& source);
    void drawToResource(const Render::RenderVideoTargetObjectView& view, Media::ResourceBuffer& target,
                        Media::ResourceBuffer* source, Media::VertexList* list);
    void drawTransition(const Render::RenderVideoTargetObjectView& view, Media::RenderBuffer& target,
                        Media::ResourceBuffer& source, bool blend);
    void drawPixelExact(Render::RenderVideoTargetObject& context, Media::RenderBuffer& frame,
                        Media::ResourceBuffer& source);
    void drawShadow(const Media::RenderBuffer::Light& entry, Render::RenderVideoTargetObject& context,
                    Media::ResourceBuffer& shadowMap, Media::ResourceBuffer* source, Media::VertexList& list);

    // The placement the draws use; an effect that is also an EffectBase
    // overrides both with one body.
    virtual Render::RenderVideoTargetObjectView getOutputView(Render::RenderVideoTargetObject& context);

    // The pixel-exact offsets: frame pixel p shows source pixel p + offset.
    static std::int32_t pixelExactOffset(float centre, float position, std::uint32_t sourceSize,
                                         std::uint32_t frameSize);

protected:
    void setDrawStates(const std::shared_ptr<Platform::Gpu::SamplerState>& sampler, bool cull, bool ownList);
    void bindDepthTargets(Media::RenderBuffer& frame);
    void drawSource(Media::ResourceBuffer* source, Media::VertexList& list);

private:
    // The services are looked up when drawing, so that an effect made without a
    // GPU (the registry, the project model) still constructs.
    Media::Direct3DService& direct3D();
    Resource::ShaderResources& shaders();
    void uploadObjectConstants();
};

}  // namespace Effect
