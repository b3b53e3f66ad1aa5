/*
 * Runs a pixel shader as one quad drawn into a texture. Loading creates the shader and reads its
 * input signature to choose the draw routine, so a load has to come before a draw. The draw and
 * drawResamplePass overloads only arrange arguments for pass, which binds constants, target and
 * views, calls the routine and unbinds target and views again. Resampling passes also write the
 * constant buffer kept in ShaderResources, whose contents hold only until the next such pass.
 */
#include "media/PixelShader.h"

#include <cstring>
#include <vector>

#include "core/Exception.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

namespace Media {

namespace {

using Platform::Gpu::Shader::ComponentType;

// Expects pass to have bound the target and the views. The flag textured switches vertex shader,
// input layout and quad together, because the layout describes how the vertices of that quad are
// read.
void quadDraw(PixelShader& shader, const PixelShader::BlendStatePtr& blend, const float* factor, bool textured)
{
    auto& d3d = shader.Direct3D;
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    d3d.bindRasterizerState(resources.rasterizerStates.state(0));
    d3d.bindBlendState(blend ? blend : resources.blendStates.state(4), factor);
    const VertexShader& vertexShader
        = textured ? resources.set->textureVertexShader : resources.set->positionVertexShader;
    d3d.bindVertexShader(vertexShader.shader);
    d3d.context->iaSetInputLayout(vertexShader.inputLayout);
    d3d.bindPixelShader(shader.shader);
    d3d.drawVertexBuffer(textured ? resources.set->textureQuad : resources.set->positionQuad);
}

// compare clamps the length to the text, so a text shorter than the prefix compares unequal and
// does not raise.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

PixelShader::~PixelShader()
{
    drawRoutine = nullptr;
    shader.reset();
}

// The old shader goes before the new one is created, so a failed creation does not leave the
// earlier one in use. The same bytes are then reflected to choose the quad.
void PixelShader::loadFromMemory(const void* blob, std::size_t size)
{
    shader.reset();
    const auto hr = Direct3D.device->createPixelShader(blob, size, shader);
    System::checkHResult(hr, "Direct3D.device->createPixelShader", "Media::PixelShader::loadFromMemory");
    setupDraw(blob, size);
}

void PixelShader::compile(const char* sourceName, const char* text, const char* entry)
{
    std::vector<std::uint8_t> blob;
    compileFromMemory(blob, sourceName, text, entry, "ps_5_0");
    loadFromMemory(blob.data(), blob.size());
}

// One float SV_Position input selects the position quad; float SV_Position followed by float
// TEXCOORD, in that order, selects the textured quad. Another signature leaves drawRoutine as it
// was.
void PixelShader::setupDraw(const void* blob, std::size_t size)
{
    Platform::Gpu::Shader::Reflection reflection;
    getShaderReflection(reflection, blob, size);
    const auto& inputs = reflection.inputs;
    if (inputs.size() == 1 && startsWith(inputs[0].semanticName, "SV_Position")
        && inputs[0].componentType == ComponentType::Float32) {
        // The lambda captures nothing and gets the shader as an argument, so the stored routine
        // holds no pointer back to its owner.
        drawRoutine = [](PixelShader& s, const BlendStatePtr& b, const float* f) { quadDraw(s, b, f, false); };
    } else if (inputs.size() == 2 && startsWith(inputs[0].semanticName, "SV_Position")
               && startsWith(inputs[1].semanticName, "TEXCOORD") && inputs[0].componentType == ComponentType::Float32
               && inputs[1].componentType == ComponentType::Float32) {
        drawRoutine = [](PixelShader& s, const BlendStatePtr& b, const float* f) { quadDraw(s, b, f, true); };
    }
}

// Exactly one of the two targets is given: resourceTarget is dereferenced whenever renderTarget is
// null. A null constant pointer or an empty view means that the slot is left as it is.
void PixelShader::pass(RenderBuffer* renderTarget, ResourceBuffer* resourceTarget, const ViewPtr& view0,
                       const ViewPtr& view1, const ConstantPtr* constant, const BlendStatePtr& blend,
                       const float* factor)
{
    // Scopes nest: RenderBuffer::resizeFrom already holds one for this device when its draws
    // arrive here.
    Platform::Gpu::ContextScope scope(*Direct3D.device);
    auto& context = *Direct3D.context;
    if (constant) {
        context.psSetConstantBuffer(0, *constant);
    }
    if (renderTarget) {
        Direct3D.setRenderTarget(*renderTarget);
    } else {
        Direct3D.setRenderTargetResource(*resourceTarget);
    }
    if (view0) {
        context.psSetShaderResource(0, view0);
    }
    if (view1) {
        context.psSetShaderResource(1, view1);
    }
    try {
        drawRoutine(*this, blend, factor);
    } catch (...) {
        // Both slots are emptied whether or not this pass filled them, and the target is detached
        // before the exception travels on.
        context.psSetShaderResource(0, nullptr);
        context.psSetShaderResource(1, nullptr);
        context.setRenderTarget(nullptr);
        throw;
    }
    // Direct3D does not let a texture be bound for reading and writing at once. Unbinding here
    // lets the next pass swap the roles, as resizeFrom does when it writes a buffer in one pass
    // and samples it in the next. The constant buffer stays bound.
    if (view0) {
        context.psSetShaderResource(0, nullptr);
    }
    if (view1) {
        context.psSetShaderResource(1, nullptr);
    }
    context.setRenderTarget(nullptr);
}

namespace {

// Makes the view on first use and keeps it in the buffer. The callers evaluate this before pass
// opens its context scope.
const PixelShader::ViewPtr& viewOf(ResourceBuffer& buffer)
{
    if (!buffer.shaderResourceView) {
        buffer.createShaderResourceView();
    }
    return buffer.shaderResourceView;
}

const PixelShader::ViewPtr& viewOf(RenderBuffer& buffer)
{
    return buffer.createShaderResourceView();
}

}  // namespace

// With both views empty the shader gets nothing but its constants.
void PixelShader::draw(ResourceBuffer& target, const ConstantPtr& constant, const BlendStatePtr& blend)
{
    pass(nullptr, &target, nullptr, nullptr, &constant, blend, nullptr);
}

void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& texture, const ConstantPtr& constant,
                       const BlendStatePtr& blend)
{
    pass(nullptr, &target, viewOf(texture), nullptr, &constant, blend, nullptr);
}

void PixelShader::draw(RenderBuffer& target, ResourceBuffer& texture, const ConstantPtr& constant,
                       const BlendStatePtr& blend)
{
    pass(&target, nullptr, viewOf(texture), nullptr, &constant, blend, nullptr);
}

void PixelShader::draw(RenderBuffer& target, ResourceBuffer& texture, const BlendStatePtr& blend, const float* factor)
{
    pass(&target, nullptr, viewOf(texture), nullptr, nullptr, blend, factor);
}

void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& texture, const BlendStatePtr& blend)
{
    pass(nullptr, &target, viewOf(texture), nullptr, nullptr, blend, nullptr);
}

void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& texture, const BlendStatePtr& blend, const float* factor)
{
    pass(nullptr, &target, viewOf(texture), nullptr, nullptr, blend, factor);
}

void PixelShader::draw(RenderBuffer& target, ResourceBuffer& texture)
{
    pass(&target, nullptr, viewOf(texture), nullptr, nullptr, nullptr, nullptr);
}

void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& texture0, ResourceBuffer& texture1,
                       const BlendStatePtr& blend)
{
    pass(nullptr, &target, viewOf(texture0), viewOf(texture1), nullptr, blend, nullptr);
}

void PixelShader::draw(RenderBuffer& target, ResourceBuffer& texture0, ResourceBuffer& texture1,
                       const BlendStatePtr& blend)
{
    pass(&target, nullptr, viewOf(texture0), viewOf(texture1), nullptr, blend, nullptr);
}

// The caller supplies the view, so neither a buffer nor the creation of a view is involved.
void PixelShader::draw(RenderBuffer& target, const ViewPtr& view, const BlendStatePtr& blend)
{
    pass(&target, nullptr, view, nullptr, nullptr, blend, nullptr);
}

void PixelShader::draw(RenderBuffer& target, const ViewPtr& view0, const ViewPtr& view1, const BlendStatePtr& blend)
{
    pass(&target, nullptr, view0, view1, nullptr, blend, nullptr);
}

void PixelShader::draw(ResourceBuffer& target, RenderBuffer& texture)
{
    pass(nullptr, &target, viewOf(texture), nullptr, nullptr, nullptr, nullptr);
}

void PixelShader::draw(ResourceBuffer& target, RenderBuffer& texture, const ConstantPtr& constant)
{
    pass(nullptr, &target, viewOf(texture), nullptr, &constant, nullptr, nullptr);
}

// Writes the ratio as a float at offset 0 and the limit as a signed integer at offset 4, with the
// rest zero. Halving a width of 1920 has scale 0.5 and size 1920, giving ratio 2.0 and limit 1919.
// The returned reference is to the shared buffer, so it has to be used before the next call
// overwrites the values.
const PixelShader::ConstantPtr& PixelShader::resampleConstants(float scale, std::uint32_t size)
{
    auto& set = *Resource::ShaderResources::get().set;
    const float ratio = 1.0f / scale;
    const std::int32_t limit = static_cast<std::int32_t>(size) - 1;
    std::memset(set.sharedConstantData, 0, sizeof set.sharedConstantData);
    std::memcpy(set.sharedConstantData, &ratio, 4);
    std::memcpy(set.sharedConstantData + 4, &limit, 4);
    Platform::Gpu::ContextScope scope(*Direct3D.device);
    Direct3D.context->updateSubresource(set.sharedConstantBuffer, set.sharedConstantData);
    return set.sharedConstantBuffer;
}

// Passes no blend state, so the result replaces what the quad covers in the target. The address
// taken of the constants stays valid because the buffer belongs to the shared set, not to this
// call.
void PixelShader::drawResamplePass(ResourceBuffer& target, ResourceBuffer& source, float scale, std::uint32_t size)
{
    pass(nullptr, &target, viewOf(source), nullptr, &resampleConstants(scale, size), nullptr, nullptr);
}

void PixelShader::drawResamplePass(ResourceBuffer& target, RenderBuffer& source, float scale, std::uint32_t size)
{
    pass(nullptr, &target, viewOf(source), nullptr, &resampleConstants(scale, size), nullptr, nullptr);
}

void PixelShader::drawResamplePass(RenderBuffer& target, ResourceBuffer& source, float scale, std::uint32_t size)
{
    pass(&target, nullptr, viewOf(source), nullptr, &resampleConstants(scale, size), nullptr, nullptr);
}

void PixelShader::drawResamplePass(RenderBuffer& target, RenderBuffer& source, float scale, std::uint32_t size)
{
    pass(&target, nullptr, viewOf(source), nullptr, &resampleConstants(scale, size), nullptr, nullptr);
}

}  // namespace Media
