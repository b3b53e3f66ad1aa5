#pragma once

// What the GPU benchmarks share: waiting for queued work, which llvmpipe runs on its own threads.

#include <memory>

#include "media/Direct3DService.h"
#include "platform/gpu/ContextScope.h"

namespace Bench {

// Waits until the GPU has done what was queued: the texture copied out and mapped.
inline void finishGpu(const std::shared_ptr<Platform::Gpu::Texture>& texture)
{
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    d3d.device->createStagingTexture(texture->desc(), staging);
    d3d.context->copyResource(staging, texture);
    Platform::Gpu::MappedSubresource mapped;
    d3d.context->map(staging, mapped);
    d3d.context->unmap(staging);
}

}  // namespace Bench
