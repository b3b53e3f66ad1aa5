#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gpu/Objects.h"
#include "platform/gpu/Types.h"

namespace Platform::Gpu {

class GlCore;

// The immediate context: bound state and the operations on it. Not locked:
// its users serialise their work, each call runs inside a context scope.
class Context {
public:
    static constexpr std::size_t kTextureSlots = 16;
    static constexpr std::size_t kConstantSlots = 14;
    static constexpr std::size_t kUnorderedSlots = 8;

    explicit Context(std::shared_ptr<GlCore> core);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // One render target (or none) and read-write textures from `uavStart` on.
    void setRenderTargetsAndUnorderedAccessViews(const std::shared_ptr<RenderTargetView>& target,
                                                 std::uint32_t uavStart, std::uint32_t uavCount,
                                                 const std::shared_ptr<UnorderedAccessView>* uavs);
    void setRenderTarget(const std::shared_ptr<RenderTargetView>& target);
    void setViewport(const Viewport& viewport);

    void vsSetShader(const std::shared_ptr<ShaderObject>& shader);
    void psSetShader(const std::shared_ptr<ShaderObject>& shader);
    void csSetShader(const std::shared_ptr<ShaderObject>& shader);
    void vsSetShaderResource(std::uint32_t slot, const std::shared_ptr<ShaderResourceView>& view);
    void psSetShaderResource(std::uint32_t slot, const std::shared_ptr<ShaderResourceView>& view);
    void csSetShaderResource(std::uint32_t slot, const std::shared_ptr<ShaderResourceView>& view);
    void psSetSampler(std::uint32_t slot, const std::shared_ptr<SamplerState>& sampler);
    void csSetSampler(std::uint32_t slot, const std::shared_ptr<SamplerState>& sampler);
    void vsSetConstantBuffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer);
    void psSetConstantBuffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer);
    void csSetConstantBuffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer);
    void csSetUnorderedAccessView(std::uint32_t slot, const std::shared_ptr<UnorderedAccessView>& view);
    // A null state is the default one; a null factor is (1, 1, 1, 1).
    void setBlendState(const std::shared_ptr<BlendState>& state, const float* factor, std::uint32_t sampleMask);
    void setRasterizerState(const std::shared_ptr<RasterizerState>& state);
    void setPrimitiveTopology(std::uint32_t topology);
    // Vertex buffer 0 (the only slot read) and the layout of its vertices; without a layout
    // the vertex shader makes its vertices from SV_VertexID.
    void iaSetInputLayout(const std::shared_ptr<InputLayout>& layout);
    void iaSetVertexBuffer(const std::shared_ptr<VertexBuffer>& buffer, std::uint32_t stride, std::uint32_t offset);

    // Vertices come from the vertex shader (SV_VertexID); vertex buffers are not bound.
    HResult draw(std::uint32_t vertexCount, std::uint32_t startVertex);
    HResult dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z);

    void updateSubresource(const std::shared_ptr<Buffer>& buffer, const void* data);
    // Overwrites the whole vertex buffer.
    void updateSubresource(const std::shared_ptr<VertexBuffer>& buffer, const void* data);
    // The box (whole texture when null) from rows of rowPitch bytes in the program's pixel layout,
    // data at the box's first pixel.
    HResult updateSubresource(const std::shared_ptr<Texture>& texture, const Box* box, const void* data,
                              std::uint32_t rowPitch);
    void clearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]);
    void clearView(const std::shared_ptr<RenderTargetView>& view, const float color[4], const Rect& rect);
    void clearUnorderedAccessViewFloat(const std::shared_ptr<UnorderedAccessView>& view, const float values[4]);

    // Source and destination of one size and format.
    HResult copyResource(const std::shared_ptr<Texture>& destination, const std::shared_ptr<Texture>& source);
    HResult copyResource(const std::shared_ptr<StagingTexture>& destination, const std::shared_ptr<Texture>& source);
    // The whole single-sampled texture into rows of rowPitch bytes in the program's pixel layout
    // (size bytes at data), without a staging copy; kInvalidArgument where that layout differs
    // from the texture's own (alpha-only textures, see directReadPitch): those go through a
    // staging texture.
    HResult readTexture(const std::shared_ptr<Texture>& source, void* data, std::uint32_t rowPitch, std::size_t size);
    // The box of the source (whole texture when null) to (x, y) of the destination.
    HResult copySubresourceRegion(const std::shared_ptr<Texture>& destination, std::uint32_t x, std::uint32_t y,
                                  const std::shared_ptr<Texture>& source, const Box* box);
    // Multisampled source averaged into a single-sampled destination.
    HResult resolveSubresource(const std::shared_ptr<Texture>& destination, const std::shared_ptr<Texture>& source,
                               std::uint32_t format);
    HResult map(const std::shared_ptr<StagingTexture>& staging, MappedSubresource& mapped);
    void unmap(const std::shared_ptr<StagingTexture>& staging);

    // Forgets every binding (plug-ins and tests start from a known state).
    void clearState();
    // Hands the queued commands to the GPU (a frame's last step).
    void flush();

    const CallCounters& counters() const { return counters_; }

private:
    struct Stage {
        std::shared_ptr<ShaderObject> shader;
        std::array<std::shared_ptr<ShaderResourceView>, kTextureSlots> textures;
        std::array<std::shared_ptr<SamplerState>, kTextureSlots> samplers;
        std::array<std::shared_ptr<Buffer>, kConstantSlots> constants;
        std::array<std::shared_ptr<UnorderedAccessView>, kUnorderedSlots> uavs;
    };
    unsigned bindStage(Stage& stage);
    // Raises the write count of the read-write textures the stage's shader binds.
    void markImagesWritten(Stage& stage);
    void usePipeline();
    void useProgramStage(unsigned stageBit, unsigned program, unsigned& applied);

    // What GL holds now, so that a draw repeats no state call; kUnknown where it may hold anything.
    static constexpr unsigned kUnknown = ~0u;
    struct Applied {
        Applied() { samplers.fill(kUnknown); }
        std::uint64_t epoch = ~0ull;
        unsigned vertexProgram = kUnknown;
        unsigned pixelProgram = kUnknown;
        unsigned computeProgram = kUnknown;
        bool pipelineBound = false;
        unsigned drawFramebuffer = kUnknown;
        bool blendKnown = false;
        BlendDesc blend;
        float blendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool rasterizerKnown = false;
        RasterizerDesc rasterizer;
        std::array<unsigned, kTextureSlots> samplers{};
        unsigned vertexArray = kUnknown;
        unsigned vertexBuffer = kUnknown;
        std::uint32_t vertexStride = 0;
        std::uint32_t vertexOffset = 0;
    };
    void checkEpoch();

    static constexpr std::uint32_t kDrawsPerFlush = 64;
    std::uint32_t drawsSinceFlush_ = 0;
    std::shared_ptr<GlCore> core_;
    Stage vertex_;
    Stage pixel_;
    Stage compute_;
    std::shared_ptr<RenderTargetView> target_;
    Viewport viewport_;
    std::shared_ptr<BlendState> blend_;
    float blendFactor_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<RasterizerState> rasterizer_;
    std::uint32_t topology_ = kTopologyTriangleList;
    std::shared_ptr<InputLayout> inputLayout_;
    std::shared_ptr<VertexBuffer> vertexBuffer_;
    std::uint32_t vertexStride_ = 0;
    std::uint32_t vertexOffset_ = 0;
    Applied applied_;
    CallCounters counters_;
};

// The row pitch a staging texture of this format and width maps with, where readTexture takes
// the format too; 0 where it does not.
std::uint32_t directReadPitch(std::uint32_t format, std::uint32_t width);

}  // namespace Platform::Gpu
