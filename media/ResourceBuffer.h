#pragma once

#include <cstdint>
#include <memory>

#include "media/Direct3DService.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"
#include "platform/gpu/Objects.h"

namespace Media {

class ImageBuffer;
class RenderTargetDirect3D;

// The caller's choice of YUV colour space (1-based; 0 or less: by height) and range.
struct YuvConvertOption {
    std::int32_t colorSpace = 0;
    std::int32_t fullRange = 0;
};

// General GPU texture: images, masks, intermediates; views made on first use.
// The shader set and state lists come with the buffer, so code that holds only a
// buffer reaches them.
class ResourceBuffer : public Resource::ShaderResource, public Resource::ShaderStateResource, public Direct3DInstance {
public:
    static constexpr std::uint32_t kMaxSize = 16384;

    ResourceBuffer(std::uint32_t width, std::uint32_t height);
    ResourceBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t format);
    // For a pass that writes every texel before any is read: recycled storage comes as it is, not cleared.
    struct Overwritten {};
    ResourceBuffer(std::uint32_t width, std::uint32_t height, std::uint32_t format, Overwritten);
    ResourceBuffer(const ImageBuffer& image, YuvConvertOption option);
    ~ResourceBuffer();
    ResourceBuffer(const ResourceBuffer&) = delete;
    ResourceBuffer& operator=(const ResourceBuffer&) = delete;

    static std::unique_ptr<ResourceBuffer> makeUnique(const ImageBuffer* image, YuvConvertOption option);
    static std::shared_ptr<ResourceBuffer> makeShared(const ImageBuffer& image);

    void createTexture2D(const Platform::Gpu::SubresourceData* initial = nullptr);
    // For a pass about to write every texel: recycled storage comes as it is, not cleared.
    void createTexture2D(Overwritten);
    void createFromImage(const ImageBuffer& image);
    void copyFromRGBA(std::uint32_t format, const void* pixels, std::uint32_t width, std::uint32_t height);
    void createShaderResourceView();
    void createRenderTargetView();
    void createUnorderedAccessView();
    void releaseTexture();
    void clear(const float color[4]);
    void clearRect(const float color[4], std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void copyFromRegion(const ResourceBuffer& source, std::int32_t x, std::int32_t y, std::uint32_t width,
                        std::uint32_t height);
    std::unique_ptr<ResourceBuffer> clone() const;
    std::unique_ptr<ResourceBuffer> createClipped(std::uint32_t width, std::uint32_t height, std::int32_t offsetX,
                                                  std::int32_t offsetY) const;
    // The drawing surface over this texture, made on first use and kept, so that a
    // clear spares the next drawing its read-back.
    RenderTargetDirect3D& getSurface();

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::shared_ptr<Platform::Gpu::Texture> texture;
    std::shared_ptr<Platform::Gpu::RenderTargetView> renderTargetView;
    std::shared_ptr<Platform::Gpu::ShaderResourceView> shaderResourceView;
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> unorderedAccessView;

private:
    void makeTexture(const Platform::Gpu::SubresourceData* initial, bool overwritten);

    std::unique_ptr<RenderTargetDirect3D> surface_;
    bool overwritten_ = false;
};

}  // namespace Media
