#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/SelectList.h"
#include "media/RenderBuffer.h"
#include "render/RenderVideoTargetObjectView.h"

namespace Media {
struct XYZ_COL;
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
    // The same with the transform of the chain's first object, which is current only for the draw.
    void drawAsFirstMember(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                           Media::ResourceBuffer& source);
    // The same drawing times weight added onto target, every channel, rather than drawn over it:
    // a sum of drawings without a cleared buffer for each.
    void addAsFirstMember(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                          Media::ResourceBuffer& source, float weight);
    void drawToResource(const Render::RenderVideoTargetObjectView& view, Media::ResourceBuffer& target,
                        Media::ResourceBuffer* source, Media::VertexList* list);
    void drawTransition(const Render::RenderVideoTargetObjectView& view, Media::RenderBuffer& target,
                        Media::ResourceBuffer& source, bool blend);
    void drawPixelExact(Render::RenderVideoTargetObject& context, Media::RenderBuffer& frame,
                        Media::ResourceBuffer& source);
    void drawShadow(const Media::RenderBuffer::Light& entry, Render::RenderVideoTargetObject& context,
                    Media::ResourceBuffer& shadowMap, Media::ResourceBuffer* source, Media::VertexList& list);

    // The lighting pass's constants (912 bytes, `Constant` of the lighting shader).
    struct LightingConstant {
        float projection[8][4][4] = {};
        Media::RenderBuffer::Light source[8] = {};
        std::int32_t lightNum = 0;
        float ambient[3] = {};
    };
    // From the frame's first eight lights: the ambient colour and, for shadowed lights, the map
    // from a frame pixel (centre) and its depth to the light's shadow map. cameraMatrix is the
    // camera's view × projection; context answers the shadow views.
    static LightingConstant lightingConstants(const Render::RenderVideoTargetObject& context,
                                              const Media::RenderBuffer& frame,
                                              const Platform::Math::Matrix& cameraMatrix);

    // The finishing passes of a camera over its frame. rays: the view rays at the frame's
    // corners, top-left, top-right, bottom-right, bottom-left.
    void applyLighting(Render::RenderVideoTargetObject& context, Media::RenderBuffer& frame,
                       const std::array<std::array<float, 3>, 4>& rays);
    void resolveTransparency(Media::RenderBuffer& frame);
    // Only for radius > 0; the context's camera gives the matrix and the focus.
    void applyDepthOfField(Render::RenderVideoTargetObject& context, float radius);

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
    // A triangle list of straight-alpha coloured vertices through matrix onto the bound target, over it.
    void drawColoredTriangles(const Platform::Math::Matrix& matrix, const Media::XYZ_COL* vertices,
                              std::uint32_t count);

private:
    // The services are looked up when drawing, so that an effect made without a
    // GPU (the registry, the project model) still constructs.
    Media::Direct3DService& direct3D();
    Resource::ShaderResources& shaders();
    void uploadObjectConstants();
    // The matrix, full opacity and no blend mode.
    void uploadOpaqueConstants(const Platform::Math::Matrix& matrix);
    // draw with the transform of the chain's first object current.
    template <class Draw>
    void asFirstMember(Render::RenderVideoTargetObject& context, const Draw& draw);
    // drawObjectToBuffer with the opacity weight, added (weight 0: over).
    void drawWeighted(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                      Media::ResourceBuffer& source, float weight);
};

}  // namespace Effect
