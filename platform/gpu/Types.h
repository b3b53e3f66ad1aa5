#pragma once

#include <cstdint>
#include <string>

#include "platform/os/ErrorCode.h"

namespace Platform::Gpu {

using HResult = Platform::Os::HResult;

// Pixel formats by their DXGI numbers; others are refused.
enum Format : std::uint32_t {
    kFormatUnknown = 0,
    kFormatRgba16Float = 10,
    kFormatRgba16Unorm = 11,
    kFormatRgba16Snorm = 13,
    kFormatRg32Float = 16,
    kFormatRgba8Unorm = 28,
    kFormatR32Float = 41,
    kFormatA8Unorm = 65,
    kFormatG8R8G8B8Unorm = 69,
    kFormatBgra8Unorm = 87,
    kFormatBgrx8Unorm = 88,
};

// Bind flags with the numbers of the program's texture descriptions.
enum BindFlag : std::uint32_t {
    kBindShaderResource = 0x8,
    kBindRenderTarget = 0x20,
    kBindUnorderedAccess = 0x80,
    // The layer's own: every texel is written before it is read, so recycled storage is handed
    // out as it is, not cleared.
    kBindOverwritten = 0x80000000,
};

// Format support bits reported by Device::checkFormatSupport.
enum FormatSupport : std::uint32_t {
    kSupportTexture2D = 0x20,
    kSupportShaderLoad = 0x100,
    kSupportShaderSample = 0x200,
    kSupportRenderTarget = 0x4000,
    kSupportBlendable = 0x8000,
    kSupportMultisampleResolve = 0x40000,
    kSupportTypedUnorderedAccess = 0x400000,
};

struct TextureDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = kFormatUnknown;
    std::uint32_t sampleCount = 1;
    std::uint32_t bindFlags = 0;
};

// One subresource of initial pixels: rows from the top, `rowPitch` bytes apart.
struct SubresourceData {
    const void* memory = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t slicePitch = 0;
};

struct Box {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t front = 0;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
    std::uint32_t back = 1;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct Viewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

struct MappedSubresource {
    void* data = nullptr;
    std::uint32_t rowPitch = 0;
    std::uint32_t depthPitch = 0;
};

// Blend factors and operations with the program's numbers (1 zero, 2 one, 5 source alpha, ...).
struct BlendDesc {
    bool enable = false;
    std::uint32_t srcBlend = 2;
    std::uint32_t destBlend = 1;
    std::uint32_t blendOp = 1;
    std::uint32_t srcBlendAlpha = 2;
    std::uint32_t destBlendAlpha = 1;
    std::uint32_t blendOpAlpha = 1;
    std::uint8_t writeMask = 0xF;
    bool operator==(const BlendDesc&) const = default;
};

// Fill 3 solid, 2 wireframe; cull 1 none, 2 front, 3 back.
struct RasterizerDesc {
    std::uint32_t fillMode = 3;
    std::uint32_t cullMode = 3;
    bool frontCounterClockwise = false;
    bool scissorEnable = false;
    bool operator==(const RasterizerDesc&) const = default;
};

// Filter 0 point, 0x15 linear, 0x55 anisotropic; address 1 wrap, 2 mirror, 3 clamp, 4 border.
struct SamplerDesc {
    std::uint32_t filter = 0x15;
    std::uint32_t addressU = 3;
    std::uint32_t addressV = 3;
    std::uint32_t addressW = 3;
    std::uint32_t maxAnisotropy = 1;
    float borderColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// One vertex input: semantic, vertex format (DXGI number) and byte offset in the vertex.
static constexpr std::uint32_t kAppendAlignedElement = 0xFFFFFFFFu;
struct InputElement {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t format = kFormatUnknown;
    std::uint32_t offset = kAppendAlignedElement;
};

// Vertex formats of input elements.
enum VertexFormat : std::uint32_t {
    kFormatRgba32Float = 2,
    kFormatRgba32Uint = 3,
    kFormatRgba32Sint = 4,
    kFormatRgb32Float = 6,
    kFormatRgb32Uint = 7,
    kFormatRgb32Sint = 8,
    kFormatRg32Uint = 17,
    kFormatRg32Sint = 18,
    kFormatR32Uint = 42,
    kFormatR32Sint = 43,
};

// GL calls the context made for state, counted so that the bind caches can be watched.
struct CallCounters {
    std::uint64_t programStages = 0;  // a stage of the program pipeline changed
    std::uint64_t blendStates = 0;
    std::uint64_t rasterizerStates = 0;
    std::uint64_t samplerBinds = 0;
    std::uint64_t uniformUploads = 0;  // a constant buffer's bytes set as uniforms
    std::uint64_t vertexInputs = 0;    // vertex array or vertex buffer bound
    std::uint64_t framebufferBinds = 0;
    std::uint64_t draws = 0;
};

// Primitive topologies with the program's numbers.
enum Topology : std::uint32_t { kTopologyTriangleList = 4, kTopologyTriangleStrip = 5 };

}  // namespace Platform::Gpu
