/*
 * Brings GPU texture contents within reach of the CPU. The constructor makes a staging texture,
 * copyFrom fills it, and a MapScope then exposes its bytes until it is destroyed.
 */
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
    System::checkHResult(hr, "Direct3DService::Get().device->createStagingTexture",
                         "Media::CpuAccessBuffer::CpuAccessBuffer");
}

void CpuAccessBuffer::copyFrom(const std::shared_ptr<Platform::Gpu::Texture>& texture)
{
    const auto hr = Direct3DService::Get().context->copyResource(staging, texture);
    System::checkHResult(hr, "Direct3DService::Get().context->copyResource", "Media::CpuAccessBuffer::copyFrom");
}

CpuAccessBuffer::MapScope::MapScope(CpuAccessBuffer& buffer) : buffer_(buffer)
{
    const auto hr = Direct3DService::Get().context->map(buffer_.staging, mapped_);
    System::checkHResult(hr, "Direct3DService::Get().context->map", "Media::CpuAccessBuffer::MapScope");
}

CpuAccessBuffer::MapScope::~MapScope()
{
    // Unmaps whatever staging texture the buffer holds now, so the buffer must outlive the scope
    // and keep the same texture meanwhile.
    Direct3DService::Get().context->unmap(buffer_.staging);
}

}  // namespace Media
