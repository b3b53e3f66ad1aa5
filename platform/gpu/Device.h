/*
 * Declares the factory for the layer's textures, views, buffers, shaders and state objects, all
 * made over one shared GlCore. create delivers the device together with its Context, and the
 * creating methods then report through an HResult and hand their object back through the last
 * parameter. Textures, shaders and samplers hold the core by shared pointer as well, so the EGL
 * context lives until the last of them is gone, even after the device itself.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/Objects.h"
#include "platform/gpu/Types.h"

namespace Platform::Gpu {

// A forward declaration is enough for create's signature, but code that destroys the unique_ptr
// needs the complete type.
class Context;

// The GPU device: one OpenGL 4.5 core context without a surface (frames reach
// the screen as CPU copies). Creating methods may be called from any thread.
class Device {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Opens the device and its immediate context.
    static HResult create(std::unique_ptr<Device>& device, std::unique_ptr<Context>& context);

    std::uint32_t featureLevel() const;
    const std::string& gpuName() const;
    std::uint64_t dedicatedVideoMemory() const;
    bool rasterizerOrderedViewsSupported() const;

    HResult checkFormatSupport(std::uint32_t format, std::uint32_t& support) const;

    HResult createTexture2D(const TextureDesc& desc, const SubresourceData* initial,
                            std::shared_ptr<Texture>& texture) const;
    // A view holds its texture by shared pointer, so the texture's storage cannot return to the
    // pool while a view of it exists.
    HResult createRenderTargetView(const std::shared_ptr<Texture>& texture,
                                   std::shared_ptr<RenderTargetView>& view) const;
    HResult createShaderResourceView(const std::shared_ptr<Texture>& texture,
                                     std::shared_ptr<ShaderResourceView>& view) const;
    HResult createUnorderedAccessView(const std::shared_ptr<Texture>& texture,
                                      std::shared_ptr<UnorderedAccessView>& view) const;
    // Backed by a GL buffer rather than a GL texture; its storage goes to the buffer pool when the
    // object ends.
    HResult createStagingTexture(const TextureDesc& desc, std::shared_ptr<StagingTexture>& staging) const;

    // A Buffer keeps its contents in a byte vector with an id and a version, whereas a
    // VertexBuffer owns a GL buffer name.
    HResult createBuffer(std::uint32_t size, const void* initial, std::shared_ptr<Buffer>& buffer) const;
    HResult createVertexBuffer(std::uint32_t size, const void* initial, std::shared_ptr<VertexBuffer>& buffer) const;
    // Elements in vertex order; an unknown format is refused.
    HResult createInputLayout(const InputElement* elements, std::uint32_t count,
                              std::shared_ptr<InputLayout>& layout) const;
    HResult createVertexShader(const void* blob, std::size_t size, std::shared_ptr<ShaderObject>& shader) const;
    HResult createPixelShader(const void* blob, std::size_t size, std::shared_ptr<ShaderObject>& shader) const;
    HResult createComputeShader(const void* blob, std::size_t size, std::shared_ptr<ShaderObject>& shader) const;
    HResult createBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>& state) const;
    HResult createRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>& state) const;
    HResult createSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>& state) const;

    // Returns a reference to the member: copy the pointer if the core must outlast the device.
    const std::shared_ptr<GlCore>& core() const { return core_; }

private:
    explicit Device(std::shared_ptr<GlCore> core);
    HResult createShader(Gpu::Shader::Stage stage, const void* blob, std::size_t size,
                         std::shared_ptr<ShaderObject>& shader) const;
    std::shared_ptr<GlCore> core_;
};

}  // namespace Platform::Gpu
