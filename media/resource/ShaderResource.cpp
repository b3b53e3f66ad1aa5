/*
 * Loads the built-in shaders and the fixed buffers that go with them, and decides when a plain
 * draw can use a simpler sampling shader. The shader set is created only if the Direct3D service
 * already exists, so the resources can exist with an empty set. Code that can cope with that uses
 * find or ShaderResource and tests for null, while get throws instead.
 */
#include "media/resource/ShaderResource.h"

#include <algorithm>
#include <cmath>

#include "core/Exception.h"
#include "core/Singleton.h"
#include "media/ConstantBufferCommon.h"
#include "media/resource/ResourceService.h"
#include "shaders/BuiltinShader.h"

namespace Resource {

namespace {

// Throws when no built-in shader has this name, so a missing shader stops the ShaderSet
// constructor instead of surfacing at the first draw. The overloads differ only in shader type,
// and the member passed in picks one.
void load(Media::PixelShader& shader, const char* name)
{
    const Shaders::BuiltinShader* builtin = Shaders::findBuiltinShader(name);
    if (builtin == nullptr) {
        throw System::makeException("Resource::ShaderSet::ShaderSet", "built-in shader missing.", name);
    }
    shader.loadFromMemory(builtin->blob, builtin->size);
}

void load(Media::VertexShader& shader, const char* name)
{
    const Shaders::BuiltinShader* builtin = Shaders::findBuiltinShader(name);
    if (builtin == nullptr) {
        throw System::makeException("Resource::ShaderSet::ShaderSet", "built-in shader missing.", name);
    }
    shader.loadFromMemory(builtin->blob, builtin->size);
}

void load(Media::ComputeShader& shader, const char* name)
{
    const Shaders::BuiltinShader* builtin = Shaders::findBuiltinShader(name);
    if (builtin == nullptr) {
        throw System::makeException("Resource::ShaderSet::ShaderSet", "built-in shader missing.", name);
    }
    shader.loadFromMemory(builtin->blob, builtin->size);
}

}  // namespace

// The member's own name is the lookup key, so renaming a member without renaming its built-in
// shader makes the constructor throw.
#define QV_LOAD(member) load(member, #member)

ShaderSet::ShaderSet()
{
    QV_LOAD(yuvToRgbShader);
    QV_LOAD(rgbToYuvShader);
    QV_LOAD(copyShader);
    QV_LOAD(fillColorShader);
    QV_LOAD(fillWhiteShader);
    QV_LOAD(copyOffsetShader);
    QV_LOAD(copyOffsetClampShader);
    QV_LOAD(copyTwoShader);
    QV_LOAD(colorByAlphaShader);
    QV_LOAD(alphaShader);
    QV_LOAD(alphaOffsetShader);
    QV_LOAD(sampleShader);
    QV_LOAD(premultiplyShader);
    QV_LOAD(unpremultiplyShader);
    QV_LOAD(opaqueShader);
    QV_LOAD(dib24PackShader);
    QV_LOAD(clampPremultipliedShader);
    QV_LOAD(saturateShader);
    QV_LOAD(boxAverageXShader);
    QV_LOAD(boxAverageYShader);
    QV_LOAD(scaleSampleShader);
    QV_LOAD(stretchXShader);
    QV_LOAD(stretchYShader);
    QV_LOAD(shrinkXShader);
    QV_LOAD(shrinkYShader);
    QV_LOAD(brightPassShader);
    QV_LOAD(expShader);
    QV_LOAD(logShader);
    QV_LOAD(luminanceMaskShader);
    QV_LOAD(blendShader);
    QV_LOAD(blendOffsetShader);
    QV_LOAD(positionVertexShader);
    QV_LOAD(textureVertexShader);
    // 16 bytes is the size of sharedConstantData, the CPU copy; the two must change together.
    Media::ConstantBufferCommon::create(sharedConstantBuffer, nullptr, 16);
    // The corners of clip space, so the quad covers the whole viewport. Each vertex is three
    // floats, hence the stride of 12.
    const float positions[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    positionQuad.create(positions, 4, 12);
    // The same corners with texture coordinates. Clip y points up and texture v points down, so y
    // = -1 takes v = 1. Seven floats give the stride of 28.
    const Media::XYZ_UV textured[4] = {
        {-1, -1, 0, 0, 1, 1, 0}, {1, -1, 0, 1, 1, 1, 0}, {-1, 1, 0, 0, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 0}};
    textureQuad.create(textured, 4, 28);
    QV_LOAD(uvPlainVertexShader);
    QV_LOAD(uvDepthVertexShader);
    QV_LOAD(uvNormalVertexShader);
    QV_LOAD(uvShadowVertexShader);
    QV_LOAD(colorPlainVertexShader);
    QV_LOAD(colorDepthVertexShader);
    QV_LOAD(colorNormalVertexShader);
    QV_LOAD(colorShadowVertexShader);
    QV_LOAD(lightingVertexShader);
    QV_LOAD(lineVertexShader);
    QV_LOAD(uvPlainPixelShader);
    QV_LOAD(uvSinglePixelShader);
    QV_LOAD(uvQuarterPixelShader);
    QV_LOAD(uvDepthPixelShader);
    QV_LOAD(uvNormalPixelShader);
    QV_LOAD(uvShadowPixelShader);
    QV_LOAD(colorPlainPixelShader);
    QV_LOAD(colorDepthPixelShader);
    QV_LOAD(colorNormalPixelShader);
    QV_LOAD(colorShadowPixelShader);
    QV_LOAD(lightingPixelShader);
    QV_LOAD(shadowMomentsXShader);
    QV_LOAD(shadowMomentsYShader);
    QV_LOAD(transparentResolveShader);
    QV_LOAD(focusBlurRadiusShader);
    QV_LOAD(focusBlurShader);
    Media::ConstantBufferCommon::create(objectConstantBuffer, nullptr, sizeof(ObjectConstant));
    Media::ConstantBufferCommon::create(lightProjectionBuffer, nullptr, sizeof lightProjectionData);
    QV_LOAD(putPixelShader);
    QV_LOAD(copyPixelShader);
    QV_LOAD(copyPixelFromShader);
}

#undef QV_LOAD

ShaderSet::~ShaderSet() = default;

// The state lists are members and are already constructed when this body runs; only the shader set
// depends on the Direct3D service.
ShaderResources::ShaderResources()
{
    if (System::Singleton<Media::Direct3DService>::getInstance() != nullptr) {
        set = std::make_unique<ShaderSet>();
    }
}

ShaderResources::~ShaderResources() = default;

ShaderResources* ShaderResources::find()
{
    auto* service = System::Singleton<ResourceService>::getInstance();
    return service ? service->shaderResources.get() : nullptr;
}

// Throws both when there is no resource service and when the service was built without a shader
// set, so callers may use set unchecked.
ShaderResources& ShaderResources::get()
{
    ShaderResources* resources = find();
    if (resources == nullptr || !resources->set) {
        throw System::makeException("Resource::ShaderResources::get", "built-in shader set not created.");
    }
    return *resources;
}

std::unique_ptr<ShaderResources> createShaderResources()
{
    return std::make_unique<ShaderResources>();
}

// Shader is null in either of the cases where get would throw.
ShaderResource::ShaderResource()
{
    ShaderResources* resources = ShaderResources::find();
    Shader = resources ? resources->set.get() : nullptr;
}

// Inverts the 2 x 2 part of the matrix to find how many texels one pixel step covers. At half size
// a = d = 0.5 and b = c = 0, so det = 0.25 and both steps are 0.5 / 0.25 = 2, giving TwoByTwo. At
// double size both are 0.5, giving One. Unscaled but turned 45 degrees, both are about 1.414,
// giving TwoByTwo. General is the answer whenever a condition is not clearly met.
PlainSampling plainSampling(const float (&m)[4][4], std::uint32_t width, std::uint32_t height,
                            std::uint32_t targetWidth, std::uint32_t targetHeight)
{
    // m[0][3] and m[1][3] make w vary across the picture, which is perspective, and then no single
    // step holds for every pixel. A zero m[3][3] would divide by zero below.
    if (width == 0 || height == 0 || m[0][3] != 0.0f || m[1][3] != 0.0f || !(m[3][3] != 0.0f)) {
        return PlainSampling::General;
    }
    // Pixels per texel: x across and down the picture, then y (sign aside).
    const double sx = 0.5 * double(targetWidth) / double(m[3][3]);
    const double sy = 0.5 * double(targetHeight) / double(m[3][3]);
    const double a = m[0][0] * sx;
    const double b = m[1][0] * sx;
    const double c = m[0][1] * sy;
    const double d = m[1][1] * sy;
    const double det = std::abs(a * d - b * c);
    // Written as a negated test so that NaN is turned away along with a picture collapsed to a
    // line or a point.
    if (!(det > 0.0) || !std::isfinite(det)) {
        return PlainSampling::General;
    }
    // Texels per pixel step on each axis of the picture: the inverse's rows, summed.
    const double kx = (std::abs(d) + std::abs(b)) / det;
    const double ky = (std::abs(c) + std::abs(a)) / det;
    if (kx < 1.04 && ky < 1.04) {
        return PlainSampling::One;
    }
    const auto twoCells = [](double k) { return k >= 1.01 && k <= 2.97; };
    // The last test keeps steps that are all near 1 out of this case: 1.05 on both axes is too
    // large for One and too small here, so it stays General.
    if (twoCells(kx) && twoCells(ky) && std::max(kx, ky) >= 1.0605) {
        return PlainSampling::TwoByTwo;
    }
    return PlainSampling::General;
}

}  // namespace Resource
