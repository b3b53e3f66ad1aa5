/*
 * Keeps a frame texture, its views and the auxiliary buffers that go with it, and copies the frame
 * to resource buffers, frames of another size and CPU pictures. createTexture2D comes first,
 * because views and copies use its texture and most auxiliary buffers are made with its width and
 * height. Views and auxiliary buffers are made when first asked for. clearAuxiliaryBuffers only
 * sets marks, and the getter that next asks for a buffer takes its mark and does the clear.
 */
#include "media/RenderBuffer.h"

#include <cstring>
#include <stdexcept>

#include "core/Exception.h"
#include "media/CpuAccessBuffer.h"
#include "media/ImageBuffer.h"
#include "media/ResourceConvert.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"

namespace Media {

namespace {

using Platform::Gpu::ContextScope;

const float kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// The -1 survives because the normal buffers are in a 16-bit float format; an unsigned normalised
// one would clamp it to 0.
const float kNoNormal[4] = {0.0f, 0.0f, 0.0f, -1.0f};
const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// Shadow buffers start at 1, while the two depth buffers start at 0.
const float kFar[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Clears through an unordered access view, made on first use. The context scope is opened by
// auxiliaryBuffer, which runs this as its clear step.
void clearUnordered(ResourceBuffer& buffer, const float value[4])
{
    if (!buffer.unorderedAccessView) {
        buffer.createUnorderedAccessView();
    }
    buffer.Direct3D.context->clearUnorderedAccessViewFloat(buffer.unorderedAccessView, value);
}

// An auxiliary buffer is made and cleared on first use, and cleared again on the first
// use after the frame marked it stale.
template <class Clear>
ResourceBuffer* auxiliaryBuffer(const Platform::Gpu::Device& device, std::unique_ptr<ResourceBuffer>& slot, bool stale,
                                std::uint32_t width, std::uint32_t height, std::uint32_t format, Clear clear)
{
    // A buffer that exists and is not stale comes back with what earlier passes drew, and no
    // context scope is taken for it.
    if (!slot || stale) {
        ContextScope scope(device);
        if (!slot) {
            slot = std::make_unique<ResourceBuffer>(width, height, format);
        }
        clear(*slot);
    }
    return slot.get();
}

// Keeps the texture when the size is unchanged.
void makeTexture(RenderBuffer& buffer, std::uint32_t width, std::uint32_t height, bool overwritten)
{
    if (width == buffer.width && height == buffer.height) {
        return;
    }
    buffer.width = width;
    buffer.height = height;
    // The views refer to the old texture, so they go with it and are made again on request.
    buffer.releaseTexture();
    using namespace Platform::Gpu;
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = buffer.format;
    desc.sampleCount = buffer.sampleCount;
    // A multisampled texture can only be drawn to, so reading it takes a resolve first. A
    // single-sampled one can be read by shaders too, and gets unordered access only in the
    // device's own pixel format.
    if (buffer.sampleCount != 1) {
        desc.bindFlags = kBindRenderTarget;
    } else if (buffer.format != buffer.Direct3D.pixelFormat) {
        desc.bindFlags = kBindRenderTarget | kBindShaderResource;
    } else {
        desc.bindFlags = kBindRenderTarget | kBindShaderResource | kBindUnorderedAccess;
    }
    if (overwritten) {
        desc.bindFlags |= kBindOverwritten;
    }
    System::checkHResult(buffer.Direct3D.device->createTexture2D(desc, nullptr, buffer.texture),
                         "Direct3D.device->createTexture2D", "Media::RenderBuffer::createTexture2D");
}

}  // namespace

// Format and sampling follow the device service, so a default frame may be multisampled. No
// texture exists until createTexture2D.
RenderBuffer::RenderBuffer()
    : RenderBuffer(Direct3DService::Get().pixelFormat, Direct3DService::Get().sampleDesc.count,
                   Direct3DService::Get().sampleDesc.quality)
{
}

RenderBuffer::RenderBuffer(std::uint32_t format_, std::uint32_t sampleCount_, std::uint32_t sampleQuality_)
    : format(format_), sampleCount(sampleCount_), sampleQuality(sampleQuality_)
{
}

RenderBuffer::~RenderBuffer()
{
    releaseTexture();
    shadowBuffers.clear();
    lights.clear();
}

void RenderBuffer::createTexture2D(std::uint32_t width_, std::uint32_t height_)
{
    makeTexture(*this, width_, height_, false);
}

// The caller owes a clear or a draw of every texel before the first read, since recycled storage
// keeps its old contents.
void RenderBuffer::createTexture2D(std::uint32_t width_, std::uint32_t height_, ResourceBuffer::Overwritten)
{
    makeTexture(*this, width_, height_, true);
}

// Returns a reference to the member, which becomes empty when releaseTexture runs; copy the
// pointer to hold the view across a change of size.
const std::shared_ptr<Platform::Gpu::RenderTargetView>& RenderBuffer::createRenderTargetView()
{
    if (!renderTargetView) {
        System::checkHResult(Direct3D.device->createRenderTargetView(texture, renderTargetView),
                             "Direct3D.device->createRenderTargetView", "Media::RenderBuffer::createRenderTargetView");
    }
    return renderTargetView;
}

// Needs the shader resource flag, which makeTexture gives only to single-sampled textures.
const std::shared_ptr<Platform::Gpu::ShaderResourceView>& RenderBuffer::createShaderResourceView()
{
    if (!shaderResourceView) {
        System::checkHResult(Direct3D.device->createShaderResourceView(texture, shaderResourceView),
                             "Direct3D.device->createShaderResourceView",
                             "Media::RenderBuffer::createShaderResourceView");
    }
    return shaderResourceView;
}

// Needs a single-sampled texture in the device's pixel format, the one case where makeTexture sets
// the flag for it.
const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& RenderBuffer::createUnorderedAccessView()
{
    if (!unorderedAccessView) {
        System::checkHResult(Direct3D.device->createUnorderedAccessView(texture, unorderedAccessView),
                             "Direct3D.device->createUnorderedAccessView",
                             "Media::RenderBuffer::createUnorderedAccessView");
    }
    return unorderedAccessView;
}

void RenderBuffer::releaseTexture()
{
    unorderedAccessView.reset();
    shaderResourceView.reset();
    renderTargetView.reset();
    texture.reset();
}

// Reading the mark also removes it, so the first request after clearAuxiliaryBuffers clears the
// buffer and later ones keep what has been drawn since.
bool RenderBuffer::takeStale(std::uint32_t bit)
{
    const bool stale = (staleAuxiliary & bit) != 0;
    staleAuxiliary &= ~bit;
    return stale;
}

ResourceBuffer* RenderBuffer::getDepthBuffer()
{
    return auxiliaryBuffer(*Direct3D.device, depthBuffer, takeStale(kStaleDepth), width, height,
                           Platform::Gpu::kFormatR32Float, [](ResourceBuffer& b) { clearUnordered(b, kZero); });
}

// Uses the frame's own format, unlike the depth and normal buffers, whose formats are fixed.
ResourceBuffer* RenderBuffer::getTransparentBuffer()
{
    return auxiliaryBuffer(*Direct3D.device, transparentBuffer, takeStale(kStaleTransparent), width, height, format,
                           [](ResourceBuffer& b) { b.clear(kTransparent); });
}

ResourceBuffer* RenderBuffer::getTransparentDepthBuffer()
{
    return auxiliaryBuffer(*Direct3D.device, transparentDepthBuffer, takeStale(kStaleTransparentDepth), width, height,
                           Platform::Gpu::kFormatR32Float, [](ResourceBuffer& b) { clearUnordered(b, kZero); });
}

ResourceBuffer* RenderBuffer::getNormalBuffer()
{
    return auxiliaryBuffer(*Direct3D.device, normalBuffer, takeStale(kStaleNormal), width, height,
                           Platform::Gpu::kFormatRgba16Float, [](ResourceBuffer& b) { b.clear(kNoNormal); });
}

ResourceBuffer* RenderBuffer::getNormalTransparentBuffer()
{
    return auxiliaryBuffer(*Direct3D.device, normalTransparentBuffer, takeStale(kStaleNormalTransparent), width, height,
                           Platform::Gpu::kFormatRgba16Float, [](ResourceBuffer& b) { b.clear(kNoNormal); });
}

// The slot has to exist already: at raises out_of_range for a light beyond shadowBuffers. An empty
// slot is filled here on first use.
ResourceBuffer* RenderBuffer::getShadowBuffer(std::size_t light)
{
    auto& slot = shadowBuffers.at(light);
    // The flags may be fewer than the slots when lights were added after the last mark. Such a
    // light counts as not stale, and its buffer is still cleared when it is created.
    const bool stale = light < staleShadows.size() && staleShadows[light];
    if (stale) {
        staleShadows[light] = false;
    }
    // Shadow buffers are square with a side set by the device service, independent of the frame's
    // size.
    const auto side = static_cast<std::uint32_t>(Direct3D.shadowBufferSize);
    return auxiliaryBuffer(*Direct3D.device, slot, stale, side, side, Platform::Gpu::kFormatRg32Float,
                           [](ResourceBuffer& b) { clearUnordered(b, kFar); });
}

void RenderBuffer::clearAuxiliaryBuffers()
{
    // Each full-frame clear costs as much as a pass: it is made when the buffer is next asked for,
    // so a frame pays for the buffers its passes use.
    staleAuxiliary = kStaleDepth | kStaleTransparent | kStaleTransparentDepth | kStaleNormal | kStaleNormalTransparent;
    staleShadows.assign(shadowBuffers.size(), true);
}

// Releases the shadow buffers instead of marking them. The flags go too, so an old mark cannot
// apply to a later light with the same index.
void RenderBuffer::clearLights()
{
    lights.clear();
    shadowBuffers.clear();
    staleShadows.clear();
}

// The result has the device's pixel format. A multisampled frame is resolved whatever plainCopy
// says; otherwise plainCopy chooses a raw copy, which converts nothing and so needs matching
// formats.
std::unique_ptr<ResourceBuffer> RenderBuffer::copyToResourceBuffer(bool plainCopy)
{
    ContextScope scope(*Direct3D.device);
    auto result = std::make_unique<ResourceBuffer>(width, height, Direct3D.pixelFormat);
    if (sampleCount != 1) {
        System::checkHResult(Direct3D.context->resolveSubresource(result->texture, texture, Direct3D.pixelFormat),
                             "Direct3D.context->resolveSubresource", "Media::RenderBuffer::copyToResourceBuffer");
    } else if (plainCopy) {
        System::checkHResult(Direct3D.context->copyResource(result->texture, texture), "Direct3D.context->copyResource",
                             "Media::RenderBuffer::copyToResourceBuffer");
    } else {
        // Also converts from the render buffer's format.
        Resource::ShaderResources::get().set->opaqueShader.draw(*result, *this);
    }
    return result;
}

// Resamples one axis at a time and skips an axis whose size is unchanged. Going from 1920x1080 to
// 1280x720, both factors are about 0.67, so both shrink shaders are used: the first pass makes
// 1280x1080, the second 1280x720.
void RenderBuffer::resizeFrom(RenderBuffer& source)
{
    ContextScope scope(*Direct3D.device);
    if (source.width == width && source.height == height && source.sampleCount == sampleCount) {
        System::checkHResult(Direct3D.context->copyResource(texture, source.texture), "Direct3D.context->copyResource",
                             "Media::RenderBuffer::resizeFrom");
        return;
    }
    auto& set = *Resource::ShaderResources::get().set;
    const float fy = static_cast<float>(height) / static_cast<float>(source.height);
    const float fx = static_cast<float>(width) / static_cast<float>(source.width);
    PixelShader& horizontal = fx > 1.0f ? set.stretchXShader : set.shrinkXShader;
    PixelShader& vertical = fy > 1.0f ? set.stretchYShader : set.shrinkYShader;
    // The shaders read single texels, which a multisampled frame does not offer: resolve it first.
    std::unique_ptr<ResourceBuffer> resolved;
    if (source.sampleCount != 1) {
        // The flag has no effect here, as a multisampled source takes the resolve branch.
        resolved = source.copyToResourceBuffer(true);
    }
    // The target parameter is generic because a pass may end in this frame or in the intermediate
    // buffer, which are different types with their own overloads.
    const auto pass = [&](PixelShader& shader, auto& target, float scale, std::uint32_t size) {
        if (resolved) {
            shader.drawResamplePass(target, *resolved, scale, size);
        } else {
            shader.drawResamplePass(target, source, scale, size);
        }
    };
    if (source.width == width && source.height == height) {
        set.copyShader.draw(*this, *resolved);
    } else if (source.width == width) {
        pass(vertical, *this, fy, source.height);
    } else if (source.height == height) {
        pass(horizontal, *this, fx, source.width);
    } else {
        // Already has the new width but still the source's height, so the vertical pass takes its
        // scale and limit from the source height.
        ResourceBuffer between(width, source.height, Direct3D.pixelFormat);
        pass(horizontal, between, fx, source.width);
        vertical.drawResamplePass(*this, between, fy, source.height);
    }
}

std::shared_ptr<ImageBuffer> RenderBuffer::copyToImageBuffer()
{
    ContextScope scope(*Direct3D.device);
    // A pitch of 0 rules out the direct read, as does multisampling. If the read itself fails, its
    // picture is dropped and the staging path below runs.
    if (const std::uint32_t pitch = Platform::Gpu::directReadPitch(format, width); pitch != 0 && sampleCount == 1) {
        // Straight into the picture: a staging copy would hold a second frame's bytes and copy them once more.
        auto image = ImageBuffer::makeShared(format, width, height, pitch);
        if (Direct3D.context->readTexture(texture, image->pixels.data, image->pitch, image->pixels.size)
            == Platform::Os::kOk) {
            return image;
        }
    }
    CpuAccessBuffer staging(width, height, format);
    staging.copyFrom(texture);
    CpuAccessBuffer::MapScope mapped(staging);
    // The picture takes over the mapped row pitch, padding included, which is why a single memcpy
    // can move all rows.
    auto image = ImageBuffer::makeShared(format, width, height, mapped.rowPitch());
    std::memcpy(image->pixels.data, mapped.data(), std::size_t(height) * mapped.rowPitch());
    return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::convertToImageBuffer(std::uint32_t format_, bool straightAlpha)
{
    return ResourceConvert().convertToImageBuffer(*this, format_, straightAlpha);
}

// The destination must hold width * height * 4 bytes. Channels keep the order of the frame's
// format, so a BGRA frame arrives as BGRA.
void RenderBuffer::copyToRGBA(void* destination)
{
    if (format != Platform::Gpu::kFormatRgba8Unorm && format != Platform::Gpu::kFormatBgra8Unorm) {
        throw System::makeException("Media::RenderBuffer::copyToRGBA", "invalid pixel format.");
    }
    ContextScope scope(*Direct3D.device);
    CpuAccessBuffer staging(width, height, format);
    staging.copyFrom(texture);
    CpuAccessBuffer::MapScope mapped(staging);
    auto* out = static_cast<std::uint8_t*>(destination);
    // Rows are packed in the destination but may be padded in the mapping, so they are copied
    // singly. With width 100 and a mapped pitch of 512, row 2 is read at byte 1024 and written at
    // byte 800.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(out + std::size_t(y) * width * 4, mapped.data() + std::size_t(y) * mapped.rowPitch(),
                    std::size_t(width) * 4);
    }
}

}  // namespace Media
