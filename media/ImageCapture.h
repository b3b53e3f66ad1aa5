#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "media/ImageBuffer.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"
#include "platform/gpu/Objects.h"

namespace Media {

class Direct3DService;
class RenderBuffer;

// The last rendered frame as 8-bit RGBA on the CPU. Written by a render worker,
// read by the interface thread under `imageLock`.
class ImageCapture : public Resource::ShaderResource, public Resource::ShaderStateResource {
public:
    ImageCapture();

    // Multisampled frames are resolved first.
    void capture(RenderBuffer& frame);
    void captureView(const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view, std::uint32_t width,
                     std::uint32_t height);

    Direct3DService* direct3D;
    ImageBuffer image{28, 0, 0, 0};
    std::mutex imageLock;

private:
    // The next frame's picture, read while `image` is shown.
    ImageBuffer spare{28, 0, 0, 0};
};

}  // namespace Media
