#pragma once

#include <cstdint>
#include <memory>

#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "media/VertexBufferCommon.h"
#include "media/VertexShader.h"
#include "media/resource/ShaderStateResource.h"
#include "platform/gpu/Objects.h"

namespace Resource {

// The built-in shaders every buffer and effect shares, built once with the resource service.
class ShaderSet {
public:
    ShaderSet();
    ~ShaderSet();
    ShaderSet(const ShaderSet&) = delete;
    ShaderSet& operator=(const ShaderSet&) = delete;

    Media::PixelShader yuvToRgbShader;
    Media::PixelShader rgbToYuvShader;
    Media::PixelShader copyShader;
    Media::PixelShader fillColorShader;
    Media::PixelShader fillWhiteShader;
    Media::PixelShader copyOffsetShader;
    Media::PixelShader copyOffsetClampShader;
    Media::PixelShader copyTwoShader;
    Media::PixelShader colorByAlphaShader;
    Media::PixelShader alphaShader;
    Media::PixelShader alphaOffsetShader;
    Media::PixelShader sampleShader;
    Media::PixelShader premultiplyShader;
    Media::PixelShader unpremultiplyShader;
    Media::PixelShader opaqueShader;
    Media::PixelShader clampPremultipliedShader;
    Media::PixelShader saturateShader;
    Media::PixelShader boxAverageXShader;
    Media::PixelShader boxAverageYShader;
    Media::PixelShader scaleSampleShader;
    Media::PixelShader stretchXShader;
    Media::PixelShader stretchYShader;
    Media::PixelShader shrinkXShader;
    Media::PixelShader shrinkYShader;
    Media::PixelShader brightPassShader;
    Media::PixelShader expShader;
    Media::PixelShader logShader;
    Media::PixelShader luminanceMaskShader;
    Media::PixelShader blendShader;
    Media::PixelShader blendOffsetShader;
    Media::VertexShader positionVertexShader;
    Media::VertexShader textureVertexShader;
    Media::VertexBufferCommon positionQuad{4, 5, 12};
    Media::VertexBufferCommon textureQuad{4, 5, 28};
    std::shared_ptr<Platform::Gpu::Buffer> sharedConstantBuffer;
    std::uint8_t sharedConstantData[16] = {};
    Media::ComputeShader putPixelShader;
    Media::ComputeShader copyPixelShader;
    Media::ComputeShader copyPixelFromShader;
};

// The state lists and the shader set, in the order they are built.
class ShaderResources {
public:
    ShaderResources();
    ~ShaderResources();
    ShaderResources(const ShaderResources&) = delete;
    ShaderResources& operator=(const ShaderResources&) = delete;

    // Those of the resource service; null before it exists.
    static ShaderResources* find();
    // The same, raising when there are none.
    static ShaderResources& get();

    Shader::SamplerStateList samplerStates;
    Shader::BlendStateList blendStates;
    Shader::RasterizerStateList rasterizerStates;
    // Built when the Direct3D service exists (it always does in the program).
    std::unique_ptr<ShaderSet> set;
};

// Called by the resource service as it is built: the sampler, blend and rasterizer
// lists, then the shader set.
std::unique_ptr<ShaderResources> createShaderResources();

// Gives buffers and effects the built-in shader set as `Shader`.
class ShaderResource {
public:
    ShaderResource();
    ShaderSet* Shader;
};

}  // namespace Resource
