#include "media/ImageCapture.h"

#include <utility>

#include "core/Exception.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"

namespace Media {

namespace {

constexpr std::uint32_t kRgba8 = 28;

}  // namespace

ImageCapture::ImageCapture() : direct3D(&Direct3DService::Get()) {}

void ImageCapture::capture(RenderBuffer& frame)
{
    if (frame.sampleCount == 1) {
        captureView(frame.createShaderResourceView(), frame.width, frame.height);
        return;
    }
    ResourceBuffer resolved(frame.width, frame.height, direct3D->pixelFormat);
    {
        Platform::Gpu::ContextScope scope(*direct3D->device);
        const auto hr = direct3D->context->resolveSubresource(resolved.texture, frame.texture, direct3D->pixelFormat);
        System::checkHResult(hr, "Direct3D.context->ResolveSubresource", "Media::ImageCapture::capture");
    }
    resolved.createShaderResourceView();
    captureView(resolved.shaderResourceView, frame.width, frame.height);
}

void ImageCapture::captureView(const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view, std::uint32_t width,
                               std::uint32_t height)
{
    if (Shader == nullptr) {
        throw System::makeException("Media::ImageCapture::captureView", "built-in shaders are not available.");
    }
    // The conversion to 8 bits happens in the target's format.
    RenderBuffer target(kRgba8, 1, 0);
    target.createTexture2D(width, height);
    Shader->copyShader.draw(target, view, nullptr);
    Platform::Gpu::ContextScope scope(*direct3D->device);
    // Read straight into the spare picture, outside the lock, which then trades places with the
    // shown one: the interface thread never waits for the read, and no staging copy is made.
    const std::uint32_t pitch = Platform::Gpu::directReadPitch(kRgba8, width);
    spare.resize(width, height, pitch);
    const auto hr = direct3D->context->readTexture(target.texture, spare.pixels.data, pitch, spare.pixels.size);
    System::checkHResult(hr, "Direct3D.context->readTexture", "Media::ImageCapture::captureView");
    std::lock_guard<std::mutex> lock(imageLock);
    std::swap(image, spare);
}

}  // namespace Media
