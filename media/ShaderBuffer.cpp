/*
 * Gives a shader pass the same views and target operations over two kinds of buffer. Each wrapper
 * forwards to the buffer it points to, which must outlive it. When a pass needs to read what it is
 * also writing, the current content is copied into a private buffer held by the base class, and
 * the view of that copy is returned.
 */
#include "media/ShaderBuffer.h"

#include "core/Exception.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"

namespace Media {

using Platform::Gpu::ContextScope;

// Defined here, where ResourceBuffer is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
ShaderBufferInstance::ShaderBufferInstance() = default;
ShaderBufferInstance::~ShaderBufferInstance() = default;

ResourceBuffer& ShaderBufferInstance::newCopy(std::uint32_t width, std::uint32_t height)
{
    // The old copy is dropped before the new one is made, so the two are not held at once.
    // References obtained from the earlier copy, including its view, end here.
    copy_.reset();
    copy_ = std::make_unique<ResourceBuffer>(width, height, Direct3DService::Get().pixelFormat);
    return *copy_;
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderBufferInstance::copyView()
{
    // newCopy must have run first, since copy_ is null until then.
    if (!copy_->shaderResourceView) {
        copy_->createShaderResourceView();
    }
    return copy_->shaderResourceView;
}

void ShaderResourceBuffer::setRenderTarget()
{
    ContextScope scope(*Direct3DService::Get().device);
    Direct3DService::Get().setRenderTargetResource(*buffer_);
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderResourceBuffer::getShaderResourceView()
{
    if (!buffer_->shaderResourceView) {
        buffer_->createShaderResourceView();
    }
    return buffer_->shaderResourceView;
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& ShaderResourceBuffer::getUnorderedAccessView()
{
    if (!buffer_->unorderedAccessView) {
        buffer_->createUnorderedAccessView();
    }
    return buffer_->unorderedAccessView;
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderResourceBuffer::getCopyShaderResourceView()
{
    Direct3DService& d3d = Direct3DService::Get();
    // A new copy is made on each call, as the content may have changed since the last one. The
    // returned reference lasts until the next call or the wrapper's end.
    ResourceBuffer& copy = newCopy(buffer_->width, buffer_->height);
    {
        ContextScope scope(*d3d.device);
        System::checkHResult(d3d.context->copyResource(copy.texture, buffer_->texture),
                             "Direct3D.context->copyResource",
                             "Media::ShaderResourceBuffer::getCopyShaderResourceView");
    }
    return copyView();
}

std::uint32_t ShaderResourceBuffer::getWidth() const
{
    return buffer_->width;
}

std::uint32_t ShaderResourceBuffer::getHeight() const
{
    return buffer_->height;
}

void ShaderRenderBuffer::setRenderTarget()
{
    ContextScope scope(*Direct3DService::Get().device);
    Direct3DService::Get().setRenderTarget(*buffer_);
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderRenderBuffer::getShaderResourceView()
{
    // Unlike ResourceBuffer, whose create call returns nothing and leaves the view in a field,
    // RenderBuffer returns the view itself, so no check is needed here.
    return buffer_->createShaderResourceView();
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& ShaderRenderBuffer::getUnorderedAccessView()
{
    return buffer_->createUnorderedAccessView();
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& ShaderRenderBuffer::getCopyShaderResourceView()
{
    Direct3DService& d3d = Direct3DService::Get();
    ResourceBuffer& copy = newCopy(buffer_->width, buffer_->height);
    {
        ContextScope scope(*d3d.device);
        // A multisampled texture cannot be copied straight into a single-sample one. With a
        // sampleCount of 4, for instance, resolveSubresource merges the samples of each pixel into
        // the copy.
        if (buffer_->sampleCount == 1) {
            System::checkHResult(d3d.context->copyResource(copy.texture, buffer_->texture),
                                 "Direct3D.context->copyResource",
                                 "Media::ShaderRenderBuffer::getCopyShaderResourceView");
        } else {
            System::checkHResult(d3d.context->resolveSubresource(copy.texture, buffer_->texture, d3d.pixelFormat),
                                 "Direct3D.context->resolveSubresource",
                                 "Media::ShaderRenderBuffer::getCopyShaderResourceView");
        }
    }
    return copyView();
}

std::uint32_t ShaderRenderBuffer::getWidth() const
{
    return buffer_->width;
}

std::uint32_t ShaderRenderBuffer::getHeight() const
{
    return buffer_->height;
}

}  // namespace Media
