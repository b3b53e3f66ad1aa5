/*
 * Opens the GPU device and its context, records what the adapter offers, and serves as the single
 * route for render targets, state binds and simple draws. Other code reaches it through Get once
 * the singleton exists. The bind methods share one pattern: each remembers the last raw pointer it
 * bound and skips the context call when the same object comes again. The target setters also
 * resize the viewport, so a change of target needs no separate step.
 */
#include "media/Direct3DService.h"

#include "media/VertexBufferCommon.h"
#include "platform/gpu/ContextScope.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/SettingService.h"
#include "core/TranslateService.h"
#include "media/MediaHooks.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/YUVformat.h"

namespace Media {

namespace {

constexpr const char* kPlace = "Media::Direct3DService::Direct3DService";

struct FormatName {
    const char* name;
    std::uint32_t format;
};

// Built once per process, in the order the log shows them.
const FormatName* checkedFormats()
{
    static const FormatName formats[] = {
        {"DXGI_FORMAT_R8G8B8A8_UNORM", 28},      {"DXGI_FORMAT_B8G8R8A8_UNORM", 87},
        {"DXGI_FORMAT_A8_UNORM", 65},            {"DXGI_FORMAT_R16G16B16A16_FLOAT", 10},
        {"DXGI_FORMAT_G8R8_G8B8_UNORM", 69},     {"DXGI_FORMAT_R16G16B16A16_UNORM", 11},
        {"DXGI_FORMAT_R16G16B16A16_SNORM", 13},
    };
    return formats;
}

}  // namespace

Direct3DService::Direct3DService() : storage_(section, Setting::getUserSettingStore())
{
    auto* settings = System::Singleton<Setting::SettingService>::getInstance();
    // The settings singleton has to exist before this one, since the formats below are read from
    // it.
    if (settings == nullptr) {
        throw System::makeException(kPlace, "singleton instance not created.");
    }
    const Platform::Gpu::HResult created = Platform::Gpu::Device::create(device, context);
    System::checkHResult(created, "Gpu::Device::create", kPlace);
    // The answers below were read when the device opened: no context scope is held, so the
    // warning box never waits while holding the GPU.
    System::Log::info(kPlace, "D3D feature level : 0x%08x", device->featureLevel());

    gpuName = System::utf8ToWide(device->gpuName());
    // Cuts the name at its first zero character, because a wide string would otherwise keep any
    // padding in its length.
    const auto nul = gpuName.find(L'\0');
    if (nul != std::wstring::npos) {
        gpuName.resize(nul);
    }
    // Shifting by 20 turns bytes into whole megabytes: 8589934592 becomes 8192.
    gpuMemory = static_cast<std::int32_t>(device->dedicatedVideoMemory() >> 20);
    System::Log::infoW(kPlace, L"GPU: %s", gpuName.c_str());
    System::Log::info(kPlace, "GPU Memory: %dMB", gpuMemory);

    const auto& config = settings->system.config;
    pixelFormat = static_cast<std::uint32_t>(config.getValue("PixelFormat").toInt(10));
    maskFormat = static_cast<std::uint32_t>(config.getValue("MaskFormat").toInt(65));
    shadowBufferSize = config.getValue("ShadowBufferSize").toInt();
    sampleDesc = SampleDesc{1, 0};

    const bool rov = device->rasterizerOrderedViewsSupported();
    System::Log::info(kPlace, "D3D ROVsSupported : %d", rov ? 1 : 0);
    // Missing support is a warning, not an error, and construction carries on. Without a hook to
    // show the box, the text goes to the log.
    if (!rov) {
        const std::wstring text = Translate::TranslateService::translateMessage(
            L"D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります");
        if (const auto& box = mediaHooks().showWarningBox) {
            box(text, L"Quelmo Vantor2");
        } else {
            System::Log::warnW(kPlace, L"%s", text.c_str());
        }
    }

    const FormatName* formats = checkedFormats();
    // The bound must match the number of entries in checkedFormats, which carries no length or end
    // marker.
    for (int i = 0; i < 7; ++i) {
        std::uint32_t support = 0;
        const Platform::Gpu::HResult hr = device->checkFormatSupport(formats[i].format, support);
        System::checkHResult(hr, "device->checkFormatSupport", kPlace);
        System::Log::info(kPlace, "D3D %s Texture2D Supported : %d", formats[i].name,
                          (support & Platform::Gpu::kSupportTexture2D) ? 1 : 0);
    }

    YUVformat::InitializeColorTable();
}

// Members go in reverse order: the section's storage saves it first, the context goes before the device.
Direct3DService::~Direct3DService() = default;

Direct3DService& Direct3DService::Get()
{
    // Throws instead of returning null, so callers can use the reference without a check.
    auto* instance = System::Singleton<Direct3DService>::getInstance();
    if (instance == nullptr) {
        throw System::makeException("Media::Direct3DService::Get", "singleton instance not created.");
    }
    return *instance;
}

void Direct3DService::setViewport(std::uint32_t width, std::uint32_t height)
{
    // Covers the whole target from its top left corner, with depth from 0 to 1.
    context->setViewport({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f});
}

void Direct3DService::setRenderTarget(RenderBuffer& buffer)
{
    context->setRenderTarget(buffer.createRenderTargetView());
    setViewport(buffer.width, buffer.height);
}

void Direct3DService::setRenderTargetResource(ResourceBuffer& buffer)
{
    // The view is made on first use and then kept in the buffer, so later calls reuse it.
    if (!buffer.renderTargetView) {
        buffer.createRenderTargetView();
    }
    context->setRenderTarget(buffer.renderTargetView);
    setViewport(buffer.width, buffer.height);
}

void Direct3DService::setRenderTargetAndUnorderedAccessViews(
    RenderBuffer& buffer, std::uint32_t count, const std::shared_ptr<Platform::Gpu::UnorderedAccessView>* views)
{
    context->setRenderTargetsAndUnorderedAccessViews(buffer.createRenderTargetView(), 1, count, views);
    setViewport(buffer.width, buffer.height);
}

void Direct3DService::setComputeUnorderedAccessView(std::uint32_t slot, ResourceBuffer& buffer)
{
    if (!buffer.unorderedAccessView) {
        buffer.createUnorderedAccessView();
    }
    context->csSetUnorderedAccessView(slot, buffer.unorderedAccessView);
}

void Direct3DService::bindVertexShader(const std::shared_ptr<Platform::Gpu::ShaderObject>& shader)
{
    // A null bind always goes through, because a null cache entry can also mean unknown. After
    // resetBindCache the context may still hold a shader, and comparing pointers alone would skip
    // the call that clears it.
    if (vertexShader_ != shader.get() || shader == nullptr) {
        vertexShader_ = shader.get();
        context->vsSetShader(shader);
        ++contextBinds_;
    }
}

void Direct3DService::bindPixelShader(const std::shared_ptr<Platform::Gpu::ShaderObject>& shader)
{
    if (pixelShader_ != shader.get() || shader == nullptr) {
        pixelShader_ = shader.get();
        context->psSetShader(shader);
        ++contextBinds_;
    }
}

void Direct3DService::bindComputeShader(const std::shared_ptr<Platform::Gpu::ShaderObject>& shader)
{
    if (computeShader_ != shader.get() || shader == nullptr) {
        computeShader_ = shader.get();
        context->csSetShader(shader);
        ++contextBinds_;
    }
}

void Direct3DService::bindBlendState(const std::shared_ptr<Platform::Gpu::BlendState>& state, const float* factor)
{
    // The cache remembers the state but not the blend factor, so a call that passes a factor
    // always reaches the context.
    if (blendState_ != state.get() || state == nullptr || factor != nullptr) {
        blendState_ = state.get();
        context->setBlendState(state, factor, 0xFFFFFFFF);
        ++contextBinds_;
    }
}

void Direct3DService::bindRasterizerState(const std::shared_ptr<Platform::Gpu::RasterizerState>& state)
{
    if (rasterizerState_ != state.get() || state == nullptr) {
        rasterizerState_ = state.get();
        context->setRasterizerState(state);
        ++contextBinds_;
    }
}

void Direct3DService::bindPixelSampler0(const std::shared_ptr<Platform::Gpu::SamplerState>& sampler)
{
    // Covers slot 0 alone; samplers in other slots are not tracked here.
    if (pixelSampler0_ != sampler.get() || sampler == nullptr) {
        pixelSampler0_ = sampler.get();
        context->psSetSampler(0, sampler);
        ++contextBinds_;
    }
}

void Direct3DService::drawVertexBuffer(VertexBufferCommon& buffer)
{
    // The scope is held across all three calls, since the draw depends on the topology and vertex
    // buffer set just before it.
    Platform::Gpu::ContextScope scope(*device);
    context->setPrimitiveTopology(buffer.topology);
    context->iaSetVertexBuffer(buffer.buffer, buffer.stride, 0);
    context->draw(buffer.vertexCount, 0);
}

void Direct3DService::drawTriangle(const float vertices[3][7])
{
    // The stride is seven floats of four bytes, 28 in all, and a strip of three vertices makes one
    // triangle.
    VertexBufferCommon triangle(3, Platform::Gpu::kTopologyTriangleStrip, 28);
    triangle.create(vertices, 3, 28);
    drawVertexBuffer(triangle);
    // Unbinds the temporary buffer, which goes away when this method returns.
    context->iaSetVertexBuffer(nullptr, 0, 0);
}

void Direct3DService::resetBindCache()
{
    // Forgets the remembered pointers without touching the context, so the next bind of each kind
    // goes through. This is needed after state has been changed by other means than the bind
    // methods. The bind counter keeps running.
    vertexShader_ = nullptr;
    pixelShader_ = nullptr;
    computeShader_ = nullptr;
    blendState_ = nullptr;
    rasterizerState_ = nullptr;
    pixelSampler0_ = nullptr;
}

}  // namespace Media
