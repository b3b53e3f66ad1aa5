#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "media/VertexBufferCommon.h"
#include "media/VertexShader.h"
#include "media/resource/ShaderStateResource.h"
#include "platform/gpu/Objects.h"

namespace Resource {

// How the object shader's footprint sampler samples a picture of width x height drawn by the
// row-vector matrix m into a target of that size, where the same at every pixel: the picture's
// texels map to the target's pixels affinely (no depth across the picture) and a pixel step moves
// k texels on each axis, with a margin of about 1 % from each bound of the shader's choice (its
// derivatives round): one sample where k < 1.04 on both axes (the shader's 1.05), 2 x 2 cells where
// k lies within [1.01, 2.97] on both axes (the shader's [1, 3)) and above 1.0605 on one of them.
enum class PlainSampling { General, One, TwoByTwo };
PlainSampling plainSampling(const float (&m)[4][4], std::uint32_t width, std::uint32_t height,
                            std::uint32_t targetWidth, std::uint32_t targetHeight);

// Bytes of objectConstantBuffer (160 bytes, `Constant` of sets 0 to 3). A row of a
// matrix is one 16-byte register: output i = dot((x, y, z, 1), projection row i), so a row-vector
// transform v x M is stored as transpose(M).
struct ObjectConstant {
    float projection[4][4] = {};
    float alpha = 1.0f;
    std::int32_t blend = 0;
    float padding0[2] = {};
    float normalWorld[4][4] = {};
    float shine = 0.0f;
    float padding1[3] = {};
};
static_assert(sizeof(ObjectConstant) == 160);
static_assert(offsetof(ObjectConstant, alpha) == 64 && offsetof(ObjectConstant, blend) == 68);
static_assert(offsetof(ObjectConstant, normalWorld) == 80 && offsetof(ObjectConstant, shine) == 144);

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
    // The frame's opaque colour as the rows of a 24-bit device-independent bitmap, four bytes a texel.
    Media::PixelShader dib24PackShader;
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
    // 3D object drawing: sets 0 plain, 1 depth, 2 normal, 3 shadow of the vertex lists.
    Media::VertexShader uvPlainVertexShader;
    Media::VertexShader uvDepthVertexShader;
    Media::VertexShader uvNormalVertexShader;
    Media::VertexShader uvShadowVertexShader;
    Media::VertexShader colorPlainVertexShader;
    Media::VertexShader colorDepthVertexShader;
    Media::VertexShader colorNormalVertexShader;
    Media::VertexShader colorShadowVertexShader;
    Media::VertexShader lightingVertexShader;
    // The camera's guide lines: 28-byte vertices of a position and four coordinates.
    Media::VertexShader lineVertexShader;
    Media::PixelShader uvPlainPixelShader;
    // uvPlainPixelShader for a plain draw that takes one sample, or 2 x 2 cells, at every pixel.
    Media::PixelShader uvSinglePixelShader;
    Media::PixelShader uvQuarterPixelShader;
    Media::PixelShader uvDepthPixelShader;
    Media::PixelShader uvNormalPixelShader;
    Media::PixelShader uvShadowPixelShader;
    Media::PixelShader colorPlainPixelShader;
    Media::PixelShader colorDepthPixelShader;
    Media::PixelShader colorNormalPixelShader;
    Media::PixelShader colorShadowPixelShader;
    Media::PixelShader lightingPixelShader;
    // The shadow map's filter for the lighting, across and down.
    Media::PixelShader shadowMomentsXShader;
    Media::PixelShader shadowMomentsYShader;
    Media::PixelShader transparentResolveShader;
    Media::PixelShader focusBlurRadiusShader;
    Media::PixelShader focusBlurShader;
    // 160 bytes, slot 0 of the object shaders; users fill the CPU copy and upload it whole.
    std::shared_ptr<Platform::Gpu::Buffer> objectConstantBuffer;
    ObjectConstant objectConstantData;
    // 64 bytes, slot 1 of the shadow vertex shaders (lightProjection, rows as above).
    std::shared_ptr<Platform::Gpu::Buffer> lightProjectionBuffer;
    float lightProjectionData[4][4] = {};
    // The single-quad strips of the vertex lists (28- and 40-byte vertices); their GPU buffers
    // are made on first use (VertexBufferCommon::update) and updated in place afterwards.
    Media::VertexBufferCommon colorQuadBuffer{4, 5, 28};
    Media::VertexBufferCommon normalQuadBuffer{4, 5, 40};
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
