#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Config.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

namespace Media {

class RenderBuffer;
class ResourceBuffer;
class VertexBufferCommon;

// Owner of the one GPU device of the program and its immediate context.
class Direct3DService {
public:
    struct SampleDesc {
        std::uint32_t count = 1;
        std::uint32_t quality = 0;
    };

    Direct3DService();
    ~Direct3DService();
    Direct3DService(const Direct3DService&) = delete;
    Direct3DService& operator=(const Direct3DService&) = delete;

    static Direct3DService& Get();

    void setRenderTarget(RenderBuffer& buffer);
    void setRenderTargetResource(ResourceBuffer& buffer);
    void setRenderTargetAndUnorderedAccessViews(RenderBuffer& buffer, std::uint32_t count,
                                                const std::shared_ptr<Platform::Gpu::UnorderedAccessView>* views);
    void setComputeUnorderedAccessView(std::uint32_t slot, ResourceBuffer& buffer);

    // Binds through the cache: a bind equal to the cached one does not reach the context.
    void bindVertexShader(const std::shared_ptr<Platform::Gpu::ShaderObject>& shader);
    void bindPixelShader(const std::shared_ptr<Platform::Gpu::ShaderObject>& shader);
    void bindComputeShader(const std::shared_ptr<Platform::Gpu::ShaderObject>& shader);
    void bindBlendState(const std::shared_ptr<Platform::Gpu::BlendState>& state, const float* factor);
    void bindRasterizerState(const std::shared_ptr<Platform::Gpu::RasterizerState>& state);
    void bindPixelSampler0(const std::shared_ptr<Platform::Gpu::SamplerState>& sampler);
    void resetBindCache();

    // Draws the buffer's vertices from vertex 0 with its topology, as vertex buffer 0.
    void drawVertexBuffer(VertexBufferCommon& buffer);
    // Three vertices of position and colour (seven floats each) as a strip, through a
    // buffer made for this draw.
    void drawTriangle(const float vertices[3][7]);
    // Binds that reached the context (tests watch the cache with it).
    std::uint64_t contextBindCount() const { return contextBinds_; }

    std::unique_ptr<Platform::Gpu::Device> device;
    std::unique_ptr<Platform::Gpu::Context> context;
    // Direct2D drawing into GPU textures is not built yet.
    void* d2dDevice = nullptr;
    void* d2dContext = nullptr;
    std::uint32_t pixelFormat = 10;
    std::uint32_t maskFormat = 65;
    SampleDesc sampleDesc;
    std::int32_t shadowBufferSize = 0;
    std::wstring gpuName;
    std::int32_t gpuMemory = 0;

    // Section "Direct3D" of the user settings store: loaded before the device opens,
    // saved before anything is released (the storage is the last member).
    System::Config::Section section{"Direct3D"};
    std::int32_t multiSampleCount = 0;
    System::Config::Int multiSampleCountParameter{section, "MultiSampleCount", multiSampleCount, 8};
    std::int32_t maxAnisotropy = 0;
    System::Config::Int maxAnisotropyParameter{section, "MaxAnisotropy", maxAnisotropy, 16};
    std::int32_t highDpiMode = 0;
    System::Config::Int highDpiModeParameter{section, "HighDpiMode", highDpiMode, 1};
    std::wstring outputYUVColorSpace;
    System::Config::String outputYUVColorSpaceParameter{section, "OutputYUVColorSpace", outputYUVColorSpace, L""};
    std::int32_t outputYUVColorRange = 0;
    System::Config::Int outputYUVColorRangeParameter{section, "OutputYUVColorRange", outputYUVColorRange, 0};

private:
    void setViewport(std::uint32_t width, std::uint32_t height);

    const void* vertexShader_ = nullptr;
    const void* pixelShader_ = nullptr;
    const void* computeShader_ = nullptr;
    const void* blendState_ = nullptr;
    const void* rasterizerState_ = nullptr;
    const void* pixelSampler0_ = nullptr;
    std::uint64_t contextBinds_ = 0;

    System::Config::SectionStorage storage_;
};

// Gives effects and buffers the service as `Direct3D`.
class Direct3DInstance {
public:
    Direct3DInstance() : Direct3D(Direct3DService::Get()) {}
    Direct3DService& Direct3D;
};

}  // namespace Media
