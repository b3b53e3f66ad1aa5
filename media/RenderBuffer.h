#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/Objects.h"

namespace Media {

class ImageBuffer;

// The frame of one render request with the auxiliary buffers of 3D drawing.
class RenderBuffer : public Direct3DInstance {
public:
    // A light source as the lighting shader reads it (48 bytes).
    struct Light {
        std::int32_t type = 0;
        float pos[3] = {};
        float col[4] = {};
        float range = 0.0f;
        float depth = 0.0f;
        float dummy[2] = {};
    };

    RenderBuffer();
    RenderBuffer(std::uint32_t format, std::uint32_t sampleCount, std::uint32_t sampleQuality);
    ~RenderBuffer();
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    void createTexture2D(std::uint32_t width, std::uint32_t height);
    // For a maker that clears or draws every texel before it reads one (a frame cleared to its
    // background, a full-frame conversion pass): recycled storage comes as it is, not cleared.
    void createTexture2D(std::uint32_t width, std::uint32_t height, ResourceBuffer::Overwritten);
    const std::shared_ptr<Platform::Gpu::RenderTargetView>& createRenderTargetView();
    const std::shared_ptr<Platform::Gpu::ShaderResourceView>& createShaderResourceView();
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& createUnorderedAccessView();
    void releaseTexture();

    ResourceBuffer* getDepthBuffer();
    ResourceBuffer* getTransparentBuffer();
    ResourceBuffer* getTransparentDepthBuffer();
    ResourceBuffer* getNormalBuffer();
    ResourceBuffer* getNormalTransparentBuffer();
    ResourceBuffer* getShadowBuffer(std::size_t light);
    // Every auxiliary buffer reads as cleared when next asked for through its getter.
    void clearAuxiliaryBuffers();
    // Empties the light list and its shadow maps: a camera's lights light only its own objects.
    void clearLights();

    std::unique_ptr<ResourceBuffer> copyToResourceBuffer(bool plainCopy);
    std::shared_ptr<ImageBuffer> copyToImageBuffer();
    // A new image of the frame in the format; YUY2 and ZR48 in the output colour space,
    // 8-bit RGBA and BGRA with straight alpha when asked.
    std::shared_ptr<ImageBuffer> convertToImageBuffer(std::uint32_t format, bool straightAlpha);
    void copyToRGBA(void* destination);
    // Fills this frame (already sized) with the source resampled to its size, one axis at a time.
    void resizeFrom(RenderBuffer& source);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::uint32_t sampleCount = 1;
    std::uint32_t sampleQuality = 0;
    std::shared_ptr<Platform::Gpu::Texture> texture;
    std::shared_ptr<Platform::Gpu::RenderTargetView> renderTargetView;
    std::shared_ptr<Platform::Gpu::ShaderResourceView> shaderResourceView;
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> unorderedAccessView;
    std::unique_ptr<ResourceBuffer> depthBuffer;
    std::unique_ptr<ResourceBuffer> transparentBuffer;
    std::unique_ptr<ResourceBuffer> transparentDepthBuffer;
    std::unique_ptr<ResourceBuffer> normalBuffer;
    std::unique_ptr<ResourceBuffer> normalTransparentBuffer;
    std::vector<Light> lights;
    // Sized by its user, one entry per light; read through getShadowBuffer.
    std::vector<std::unique_ptr<ResourceBuffer>> shadowBuffers;

private:
    static constexpr std::uint32_t kStaleDepth = 1;
    static constexpr std::uint32_t kStaleTransparent = 2;
    static constexpr std::uint32_t kStaleTransparentDepth = 4;
    static constexpr std::uint32_t kStaleNormal = 8;
    static constexpr std::uint32_t kStaleNormalTransparent = 16;
    // Whether the bit was set; clears it.
    bool takeStale(std::uint32_t bit);

    // Buffers cleared by clearAuxiliaryBuffers whose clear is still to be made.
    std::uint32_t staleAuxiliary = 0;
    std::vector<bool> staleShadows;
};

static_assert(sizeof(RenderBuffer::Light) == 48);

}  // namespace Media
