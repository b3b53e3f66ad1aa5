#include "media/CpuAccessBuffer.h"

#include "core/Exception.h"
#include "media/Direct3DService.h"

namespace Media {

CpuAccessBuffer::CpuAccessBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t format)
{
    Platform::Gpu::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    const auto hr = Direct3DService::Get().device->createStagingTexture(desc, staging);
    if (hr < 0) {
        throw System::makeHResultException("Direct3DService::Get().device->createStagingTexture",
                                           "Media::CpuAccessBuffer::CpuAccessBuffer", hr);
    }
}

void CpuAccessBuffer::copyFrom(const std::shared_ptr<Platform::Gpu::Texture>& texture)
{
    const auto hr = Direct3DService::Get().context->copyResource(staging, texture);
    if (hr < 0) {
        throw System::makeHResultException("Direct3DService::Get().context->copyResource",
                                           "Media::CpuAccessBuffer::copyFrom", hr);
    }
}

CpuAccessBuffer::MapScope::MapScope(CpuAccessBuffer& buffer) : buffer_(buffer)
{
    const auto hr = Direct3DService::Get().context->map(buffer_.staging, mapped_);
    if (hr < 0) {
        throw System::makeHResultException("Direct3DService::Get().context->map", "Media::CpuAccessBuffer::MapScope",
                                           hr);
    }
}

CpuAccessBuffer::MapScope::~MapScope()
{
    Direct3DService::Get().context->unmap(buffer_.staging);
}

}  // namespace Media
