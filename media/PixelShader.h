/*
 * Declares a pixel shader that draws into either a ResourceBuffer or a RenderBuffer.
 * loadFromMemory and compile both end in setupDraw, which selects the stored draw routine; after
 * that, the public overloads lead to one private pass and differ in target, sources, constants and
 * blending.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "media/ShaderCompile.h"
#include "platform/gpu/Objects.h"

namespace Media {

// Used here only by reference and pointer, so the full types are needed just where the methods are
// defined.
class RenderBuffer;
class ResourceBuffer;

// A full-screen pass: a pixel shader over the built-in quad its inputs ask for.
class PixelShader : public ShaderBase, public ShaderCompile {
public:
    using BlendStatePtr = std::shared_ptr<Platform::Gpu::BlendState>;
    using ConstantPtr = std::shared_ptr<Platform::Gpu::Buffer>;
    using ViewPtr = std::shared_ptr<Platform::Gpu::ShaderResourceView>;
    using DrawRoutine = std::function<void(PixelShader&, const BlendStatePtr&, const float*)>;

    PixelShader() = default;
    ~PixelShader() override;
    // Deleting the copies also suppresses the implicit moves, so an object stays at the address
    // where it was made.
    PixelShader(const PixelShader&) = delete;
    PixelShader& operator=(const PixelShader&) = delete;

    void loadFromMemory(const void* blob, std::size_t size);
    void compile(const char* sourceName, const char* text, const char* entry);
    // Chooses the routine only and creates no shader; the bytecode has to be that of the loaded
    // shader.
    void setupDraw(const void* blob, std::size_t size);

    // Empty blend state: blending off, all channels written.
    void draw(ResourceBuffer& target, const ConstantPtr& constant, const BlendStatePtr& blend);
    // The texture goes to shader resource slot 0 and the constants to constant buffer slot 0,
    // which are separate sets of slots.
    void draw(ResourceBuffer& target, ResourceBuffer& texture, const ConstantPtr& constant, const BlendStatePtr& blend);
    void draw(RenderBuffer& target, ResourceBuffer& texture, const ConstantPtr& constant, const BlendStatePtr& blend);
    // The factor is handed on with the blend state; overloads without this parameter pass null.
    void draw(RenderBuffer& target, ResourceBuffer& texture, const BlendStatePtr& blend, const float* factor);
    void draw(ResourceBuffer& target, ResourceBuffer& texture, const BlendStatePtr& blend);
    void draw(ResourceBuffer& target, ResourceBuffer& texture, const BlendStatePtr& blend, const float* factor);
    void draw(RenderBuffer& target, ResourceBuffer& texture);
    void draw(ResourceBuffer& target, ResourceBuffer& texture0, ResourceBuffer& texture1, const BlendStatePtr& blend);
    void draw(RenderBuffer& target, ResourceBuffer& texture0, ResourceBuffer& texture1, const BlendStatePtr& blend);
    void draw(RenderBuffer& target, const ViewPtr& view, const BlendStatePtr& blend);
    void draw(RenderBuffer& target, const ViewPtr& view0, const ViewPtr& view1, const BlendStatePtr& blend);
    void draw(ResourceBuffer& target, RenderBuffer& texture);
    void draw(ResourceBuffer& target, RenderBuffer& texture, const ConstantPtr& constant);

    // One pass of a resampling shader: ratio 1 / scale and limit size - 1 in the shared constants.
    void drawResamplePass(ResourceBuffer& target, ResourceBuffer& source, float scale, std::uint32_t size);
    // RenderBuffer::resizeFrom gives scale as target extent over source extent, and size as the
    // source extent along the same axis.
    void drawResamplePass(ResourceBuffer& target, RenderBuffer& source, float scale, std::uint32_t size);
    void drawResamplePass(RenderBuffer& target, ResourceBuffer& source, float scale, std::uint32_t size);
    void drawResamplePass(RenderBuffer& target, RenderBuffer& source, float scale, std::uint32_t size);

    std::shared_ptr<Platform::Gpu::ShaderObject> shader;
    // Empty until a load recognises the shader's inputs; called by pass once target and views are
    // bound.
    DrawRoutine drawRoutine;

private:
    const ConstantPtr& resampleConstants(float scale, std::uint32_t size);
    void pass(RenderBuffer* renderTarget, ResourceBuffer* resourceTarget, const ViewPtr& view0, const ViewPtr& view1,
              const ConstantPtr* constant, const BlendStatePtr& blend, const float* factor);
};

}  // namespace Media
