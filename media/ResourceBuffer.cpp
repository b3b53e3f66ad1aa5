/*
 * Owns a GPU texture together with its views and an optional drawing surface. A buffer is
 * allocated by size or filled from pixels, and both ways meet in makeTexture, which chooses the
 * texture's uses from its format. The views and the surface refer to the current texture, so
 * releaseTexture drops them all together. Clones and clipped copies are new buffers in the
 * service's pixel format.
 */
#include "media/ResourceBuffer.h"

#include <algorithm>

#include "core/Exception.h"
#include "media/ImageBuffer.h"
#include "media/RenderTargetDirect3D.h"
#include "media/ResourceConvert.h"
#include "platform/gpu/ContextScope.h"

namespace Media {

namespace {

using Platform::Gpu::ContextScope;

}  // namespace

ResourceBuffer::ResourceBuffer(std::uint32_t width_, std::uint32_t height_)
    : ResourceBuffer(width_, height_, Direct3DService::Get().pixelFormat)
{
}

// Each side is cut to kMaxSize without an error, so callers should read width and height back. A 0
// by 0 buffer gets no texture, which is the state copyFromRGBA requires.
ResourceBuffer::ResourceBuffer(std::uint32_t width_, std::uint32_t height_, std::uint32_t format_)
    : width(std::min(width_, kMaxSize)), height(std::min(height_, kMaxSize)), format(format_)
{
    if (width != 0 || height != 0) {
        createTexture2D();
    }
}

// The choice is remembered in overwritten_, so later calls of createTexture2D without initial data
// also accept storage that is not cleared.
ResourceBuffer::ResourceBuffer(std::uint32_t width_, std::uint32_t height_, std::uint32_t format_, Overwritten)
    : width(std::min(width_, kMaxSize)), height(std::min(height_, kMaxSize)), format(format_), overwritten_(true)
{
    if (width != 0 || height != 0) {
        createTexture2D();
    }
}

ResourceBuffer::ResourceBuffer(const ImageBuffer& image, YuvConvertOption option)
    : format(Direct3DService::Get().pixelFormat)
{
    // Pixels can be uploaded directly only when the image already has the service's format.
    // Otherwise the converter receives this buffer as its destination, with nothing but the format
    // set so far.
    if (image.format != format) {
        ResourceConvert().convert(image, *this, option);
        return;
    }
    createFromImage(image);
}

ResourceBuffer::~ResourceBuffer()
{
    releaseTexture();
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::makeUnique(const ImageBuffer* image, YuvConvertOption option)
{
    // A null image gives a null buffer, so callers can pass on an optional image unchecked.
    return image ? std::make_unique<ResourceBuffer>(*image, option) : nullptr;
}

std::shared_ptr<ResourceBuffer> ResourceBuffer::makeShared(const ImageBuffer& image)
{
    return std::make_shared<ResourceBuffer>(image, YuvConvertOption{});
}

void ResourceBuffer::createTexture2D(const Platform::Gpu::SubresourceData* initial)
{
    makeTexture(initial, overwritten_);
}

// Applies to this one texture; overwritten_ keeps its value for later calls.
void ResourceBuffer::createTexture2D(Overwritten)
{
    makeTexture(nullptr, true);
}

void ResourceBuffer::makeTexture(const Platform::Gpu::SubresourceData* initial, bool overwritten)
{
    using namespace Platform::Gpu;
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.sampleCount = 1;
    // Only these formats can be drawn into or written by shaders; a texture of another format can
    // just be read. clear and clearRect go through a render target view, so they need a buffer of
    // one of these formats.
    const bool drawable = format == Direct3D.pixelFormat || format == Direct3D.maskFormat || format == kFormatR32Float
                          || format == kFormatRg32Float || format == kFormatRgba32Float;
    desc.bindFlags = drawable ? (kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess) : kBindShaderResource;
    // Initial data defines the contents, so the flag is left out when there is some.
    if (overwritten && initial == nullptr) {
        desc.bindFlags |= kBindOverwritten;
    }
    // The old texture is let go before the new one is requested, so a failure leaves none. Views
    // and the drawing surface are not touched here; code that replaces a texture calls
    // releaseTexture first, as createFromImage does.
    texture.reset();
    System::checkHResult(Direct3D.device->createTexture2D(desc, initial, texture), "Direct3D.device->createTexture2D",
                         "Media::ResourceBuffer::createTexture2D");
}

void ResourceBuffer::createFromImage(const ImageBuffer& image)
{
    width = image.width;
    height = image.height;
    format = image.format == 107 ? Platform::Gpu::kFormatG8R8G8B8Unorm : image.format;
    releaseTexture();
    const Platform::Gpu::SubresourceData data{image.pixels.data, image.pitch,
                                              static_cast<std::uint32_t>(image.pixels.size)};
    createTexture2D(&data);
}

void ResourceBuffer::copyFromRGBA(std::uint32_t format_, const void* pixels, std::uint32_t width_,
                                  std::uint32_t height_)
{
    // A nonzero size marks the buffer as allocated, so this can fill only an empty one.
    if (width != 0 || height != 0) {
        throw System::makeException("Media::ResourceBuffer::copyFromRGBA", "already allocated resource buffer.");
    }
    if (format_ != Platform::Gpu::kFormatRgba8Unorm && format_ != Platform::Gpu::kFormatBgra8Unorm) {
        throw System::makeException("Media::ResourceBuffer::copyFromRGBA", "invalid pixel format.");
    }
    // The pitches are 32-bit fields: figured in 64 bits, a size they cannot hold fails as an allocation does.
    const std::uint64_t rowPitch = std::uint64_t(width_) * 4;
    const std::uint64_t slicePitch = rowPitch * height_;
    // Pixels of 16384 by 65536 have a row pitch of 65536 and a slice pitch of 4294967296, one more
    // than 32 bits hold. The checks come before the size is stored, so a refused call leaves the
    // buffer empty and usable.
    if (rowPitch > 0xFFFFFFFFu || slicePitch > 0xFFFFFFFFu) {
        throw System::makeWin32Exception("Media::ResourceBuffer::copyFromRGBA", 14);
    }
    width = width_;
    height = height_;
    format = format_;
    const Platform::Gpu::SubresourceData data{pixels, static_cast<std::uint32_t>(rowPitch),
                                              static_cast<std::uint32_t>(slicePitch)};
    createTexture2D(&data);
}

void ResourceBuffer::createShaderResourceView()
{
    System::checkHResult(Direct3D.device->createShaderResourceView(texture, shaderResourceView),
                         "Direct3D.device->createShaderResourceView",
                         "Media::ResourceBuffer::createShaderResourceView");
}

void ResourceBuffer::createRenderTargetView()
{
    System::checkHResult(Direct3D.device->createRenderTargetView(texture, renderTargetView),
                         "Direct3D.device->createRenderTargetView", "Media::ResourceBuffer::createRenderTargetView");
}

void ResourceBuffer::createUnorderedAccessView()
{
    System::checkHResult(Direct3D.device->createUnorderedAccessView(texture, unorderedAccessView),
                         "Direct3D.device->createUnorderedAccessView",
                         "Media::ResourceBuffer::createUnorderedAccessView");
}

void ResourceBuffer::releaseTexture()
{
    // The surface and the views go first because they were made over the texture.
    surface_.reset();
    unorderedAccessView.reset();
    renderTargetView.reset();
    shaderResourceView.reset();
    texture.reset();
}

void ResourceBuffer::clear(const float color[4])
{
    ContextScope scope(*Direct3D.device);
    if (!renderTargetView) {
        createRenderTargetView();
    }
    Direct3D.context->clearRenderTargetView(renderTargetView, color);
    // The clear went to the texture directly, past the drawing surface, so an existing surface is
    // told the new colour.
    if (surface_) {
        surface_->getTarget()->setCleared(color);
    }
}

void ResourceBuffer::clearRect(const float color[4], std::int32_t left, std::int32_t top, std::int32_t right,
                               std::int32_t bottom)
{
    // An empty or reversed rectangle clears nothing and does not create a view.
    if (left >= right || top >= bottom) {
        return;
    }
    ContextScope scope(*Direct3D.device);
    if (!renderTargetView) {
        createRenderTargetView();
    }
    Direct3D.context->clearView(renderTargetView, color, {left, top, right, bottom});
}

void ResourceBuffer::copyFromRegion(const ResourceBuffer& source, std::int32_t x, std::int32_t y,
                                    std::uint32_t width_, std::uint32_t height_)
{
    // Compared as unsigned numbers: a negative x or y wraps and skips the copy.
    if (static_cast<std::uint32_t>(x) + width_ < width || static_cast<std::uint32_t>(y) + height_ < height) {
        return;
    }
    const Platform::Gpu::Box box{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0,
                                 static_cast<std::uint32_t>(x) + width_, static_cast<std::uint32_t>(y) + height_, 1};
    Direct3D.context->copySubresourceRegion(texture, 0, 0, source.texture, &box);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::clone() const
{
    // The copy takes the service's pixel format whatever this buffer's own format is; nothing is
    // converted, and a copy that is refused raises an error.
    auto copy = std::make_unique<ResourceBuffer>(width, height, Direct3D.pixelFormat);
    System::checkHResult(Direct3D.context->copyResource(copy->texture, texture), "Direct3D.context->copyResource",
                         "Media::ResourceBuffer::clone");
    return copy;
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createClipped(std::uint32_t newWidth, std::uint32_t newHeight,
                                                              std::int32_t ox, std::int32_t oy) const
{
    ContextScope scope(*Direct3D.device);
    auto result = std::make_unique<ResourceBuffer>(newWidth, newHeight, Direct3D.pixelFormat);
    const float transparent[4] = {0, 0, 0, 0};
    // The copied part may cover only some of the result, so the rest must be transparent
    // beforehand.
    result->clear(transparent);
    // A negative offset cuts from the source, a positive one moves the picture inside the result.
    // With a source 100 wide and a new width of 50, ox -30 copies columns 30 to 79 to column 0,
    // and ox 20 copies columns 0 to 29 to column 20. The 64-bit arithmetic lets even the lowest ox
    // be negated without overflow.
    const std::int64_t left = std::max<std::int64_t>(0, -std::int64_t(ox));
    const std::int64_t top = std::max<std::int64_t>(0, -std::int64_t(oy));
    const std::int64_t right = std::min<std::int64_t>(width, left + newWidth - std::max<std::int64_t>(0, ox));
    const std::int64_t bottom = std::min<std::int64_t>(height, top + newHeight - std::max<std::int64_t>(0, oy));
    const std::int64_t dx = std::max<std::int64_t>(0, ox);
    const std::int64_t dy = std::max<std::int64_t>(0, oy);
    // When source and result do not overlap, the result stays transparent: ox -120 on a source 100
    // wide gives left 120 and right 100, so nothing is copied.
    if (dx < result->width && dy < result->height && left < right && top < bottom) {
        const Platform::Gpu::Box box{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), 0,
                                     static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(bottom), 1};
        System::checkHResult(Direct3D.context->copySubresourceRegion(result->texture, static_cast<std::uint32_t>(dx),
                                                                     static_cast<std::uint32_t>(dy), texture, &box),
                             "Direct3D.context->copySubresourceRegion", "Media::ResourceBuffer::createClipped");
    }
    return result;
}

RenderTargetDirect3D& ResourceBuffer::getSurface()
{
    // Made at the first request and kept for later ones. The returned reference ends with
    // releaseTexture, so callers should not hold it beyond that.
    if (!surface_) {
        surface_ = RenderTargetDirect3D::create(*this);
    }
    return *surface_;
}

}  // namespace Media
