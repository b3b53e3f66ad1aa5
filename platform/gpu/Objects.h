#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Types.h"
#include "platform/gpu/shader/GlslEmitter.h"
#include "platform/gpu/shader/Reflection.h"

namespace Platform::Gpu {

class GlCore;
struct GlAccess;

// Every object below is made by the Device and freed under the context's scope.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    const TextureDesc& desc() const { return desc_; }
    // Raised by every write of the context into the texture: a CPU copy taken at one
    // count still holds the texels while the count stands.
    std::uint64_t writeCount() const { return writes_.load(); }

private:
    friend struct GlAccess;
    Texture() = default;
    std::shared_ptr<GlCore> core_;
    TextureDesc desc_;
    std::atomic<std::uint64_t> writes_{0};
    unsigned name_ = 0;
    unsigned target_ = 0;
    unsigned framebuffer_ = 0;  // made by the first render-target view
};

class RenderTargetView {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    friend struct GlAccess;
    std::shared_ptr<Texture> texture_;
};

class ShaderResourceView {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    friend struct GlAccess;
    std::shared_ptr<Texture> texture_;
};

class UnorderedAccessView {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    friend struct GlAccess;
    std::shared_ptr<Texture> texture_;
};

// CPU-readable copy of a texture: a pixel-pack buffer, mapped for reading.
class StagingTexture {
public:
    ~StagingTexture();
    StagingTexture(const StagingTexture&) = delete;
    StagingTexture& operator=(const StagingTexture&) = delete;
    const TextureDesc& desc() const { return desc_; }
    std::uint32_t rowPitch() const { return rowPitch_; }

private:
    friend struct GlAccess;
    StagingTexture() = default;
    std::shared_ptr<GlCore> core_;
    TextureDesc desc_;
    unsigned buffer_ = 0;
    std::uint32_t rowPitch_ = 0;
    std::uint32_t packedPitch_ = 0;
    bool mapped_ = false;
    std::vector<std::uint8_t> alphaOnly_;  // format 65 is kept as RGBA; mapping hands out its alpha bytes
};

// Constant bytes of a shader stage; set as uniforms when a draw uses them. Each
// update raises the version, so a draw sets uniforms only when the bytes changed.
class Buffer {
public:
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint64_t version() const { return version_; }

private:
    friend struct GlAccess;
    std::vector<std::uint8_t> bytes_;
    std::uint64_t id_ = 0;  // unique in the process: a freed buffer's address may come back
    std::uint64_t version_ = 0;
};

// Vertices in a GL buffer.
class VertexBuffer {
public:
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    std::uint32_t size() const { return size_; }

private:
    friend struct GlAccess;
    VertexBuffer() = default;
    std::shared_ptr<GlCore> core_;
    unsigned name_ = 0;
    std::uint32_t size_ = 0;
};

// The vertex inputs of a vertex shader: a vertex array with one attribute per element.
class InputLayout {
public:
    ~InputLayout();
    InputLayout(const InputLayout&) = delete;
    InputLayout& operator=(const InputLayout&) = delete;
    const std::vector<InputElement>& elements() const { return elements_; }

private:
    friend struct GlAccess;
    InputLayout() = default;
    std::shared_ptr<GlCore> core_;
    unsigned name_ = 0;
    std::vector<InputElement> elements_;  // offsets resolved
};

class ShaderObject {
public:
    ~ShaderObject();
    ShaderObject(const ShaderObject&) = delete;
    ShaderObject& operator=(const ShaderObject&) = delete;
    const Gpu::Shader::Reflection& reflection() const { return reflection_; }

private:
    friend struct GlAccess;
    ShaderObject() = default;
    struct Program {
        unsigned name = 0;
        // Uniform locations of every element of every constant-buffer variable.
        std::vector<std::vector<std::vector<int>>> locations;
        // Buffer id and version whose bytes each constant buffer's uniforms hold.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> uploaded;
    };
    std::shared_ptr<GlCore> core_;
    Gpu::Shader::Reflection reflection_;
    Gpu::Shader::GlslShader glsl_;
    std::map<std::string, Program> programs_;  // by the formats of the bound read-write textures
};

class BlendState {
public:
    const BlendDesc& desc() const { return desc_; }

private:
    friend struct GlAccess;
    BlendDesc desc_;
};

class RasterizerState {
public:
    const RasterizerDesc& desc() const { return desc_; }

private:
    friend struct GlAccess;
    RasterizerDesc desc_;
};

class SamplerState {
public:
    ~SamplerState();
    SamplerState(const SamplerState&) = delete;
    SamplerState& operator=(const SamplerState&) = delete;

private:
    friend struct GlAccess;
    SamplerState() = default;
    std::shared_ptr<GlCore> core_;
    unsigned name_ = 0;
};

}  // namespace Platform::Gpu
