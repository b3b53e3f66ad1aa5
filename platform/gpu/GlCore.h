#pragma once

// Private to platform/gpu: the EGL and GL side of the layer.

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/Objects.h"
#include "platform/gpu/Types.h"

namespace Platform::Gpu {

struct FormatInfo {
    std::uint32_t format;
    GLenum internal;
    GLenum transferFormat;
    GLenum transferType;
    std::uint32_t texelBytes;  // bytes of one texel in GL transfers
    std::uint32_t cpuBytes;    // bytes of one pixel in the program's memory
    const char* imageFormat;   // GLSL format qualifier of read-write textures
};

// Null for a refused format.
const FormatInfo* formatInfo(std::uint32_t format);

HResult hresultFromGl(GLenum error);
HResult hresultFromEgl(EGLint error);

class GlCore {
public:
    ~GlCore();
    static HResult open(std::shared_ptr<GlCore>& core);

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::recursive_mutex lock;
    std::string renderer;
    std::uint64_t videoMemory = 0;
    bool nvxMemoryInfo = false;
    // Bytes of the live textures, read-back and vertex buffers the layer made: the memory
    // use of a device without a memory query of its own.
    std::atomic<std::uint64_t> heldBytes{0};
    bool interlock = false;
    bool snormRenderable = false;
    GLint maxTextureSize = 16384;

    // Made once, used by every draw.
    GLuint vertexArray = 0;
    GLuint pipeline = 0;
    GLuint zeroTexture = 0;  // read by empty texture slots
    GLuint expandProgram = 0;  // YUY2 pairs to one texel per pixel
    GLuint emptyFramebuffer = 0;
    // Raised by every path outside the context's draws that changes fixed GL state,
    // so that the context applies its whole state again.
    std::uint64_t stateEpoch = 0;

    // Storage of freed textures and read-back buffers, handed out again for the same
    // size: allocating large blocks costs llvmpipe more than filling them.
    struct PooledTexture {
        GLenum target;
        GLenum internal;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t samples;
        GLuint name;
        GLuint framebuffer;
        std::size_t bytes;
    };
    struct PooledBuffer {
        std::size_t size;
        GLuint name;
    };
    static constexpr std::size_t kPoolLimit = 8;
    static constexpr std::size_t kPoolBytes = std::size_t(256) << 20;
    // Textures above a quarter of kPoolBytes (a grown picture, a filter's table, made again each
    // frame) are kept in a budget of their own, the latest few.
    static constexpr std::size_t kLargePoolLimit = 2;
    static constexpr std::size_t kLargePoolBytes = std::size_t(512) << 20;
    std::vector<PooledTexture> texturePool;
    std::vector<PooledBuffer> bufferPool;
    // Under a context scope. The second form returns 0 when nothing fits.
    void recycleTexture(const PooledTexture& texture);
    std::size_t pooledBytes() const;
    std::size_t largePooledBytes() const;
    PooledTexture takeTexture(GLenum target, GLenum internal, std::uint32_t width, std::uint32_t height,
                              std::uint32_t samples);
    void recycleBuffer(std::size_t size, GLuint name);
    GLuint takeBuffer(std::size_t size);

private:
    HResult initialiseGl();
};

// Reaches the private parts of the layer's objects.
struct GlAccess {
    static Texture* newTexture() { return new Texture(); }
    static StagingTexture* newStaging() { return new StagingTexture(); }
    static ShaderObject* newShader() { return new ShaderObject(); }
    static SamplerState* newSampler() { return new SamplerState(); }
    static VertexBuffer* newVertexBuffer() { return new VertexBuffer(); }
    static InputLayout* newInputLayout() { return new InputLayout(); }
    static std::shared_ptr<GlCore>& core(VertexBuffer& b) { return b.core_; }
    static unsigned& name(VertexBuffer& b) { return b.name_; }
    static std::uint32_t& size(VertexBuffer& b) { return b.size_; }
    static std::shared_ptr<GlCore>& core(InputLayout& l) { return l.core_; }
    static unsigned& name(InputLayout& l) { return l.name_; }
    static std::vector<InputElement>& elements(InputLayout& l) { return l.elements_; }
    static std::uint64_t& id(Buffer& b) { return b.id_; }
    static std::uint64_t& version(Buffer& b) { return b.version_; }
    static std::shared_ptr<GlCore>& core(Texture& t) { return t.core_; }
    static TextureDesc& desc(Texture& t) { return t.desc_; }
    static unsigned& name(Texture& t) { return t.name_; }
    static unsigned& target(Texture& t) { return t.target_; }
    static unsigned& framebuffer(Texture& t) { return t.framebuffer_; }
    static void written(Texture& t) { ++t.writes_; }
    static std::shared_ptr<Texture>& texture(RenderTargetView& v) { return v.texture_; }
    static std::shared_ptr<Texture>& texture(ShaderResourceView& v) { return v.texture_; }
    static std::shared_ptr<Texture>& texture(UnorderedAccessView& v) { return v.texture_; }
    static std::shared_ptr<GlCore>& core(StagingTexture& s) { return s.core_; }
    static TextureDesc& desc(StagingTexture& s) { return s.desc_; }
    static unsigned& buffer(StagingTexture& s) { return s.buffer_; }
    static std::uint32_t& rowPitch(StagingTexture& s) { return s.rowPitch_; }
    static std::uint32_t& packedPitch(StagingTexture& s) { return s.packedPitch_; }
    static bool& mapped(StagingTexture& s) { return s.mapped_; }
    static std::vector<std::uint8_t>& alphaOnly(StagingTexture& s) { return s.alphaOnly_; }
    static std::vector<std::uint8_t>& bytes(Buffer& b) { return b.bytes_; }
    static std::shared_ptr<GlCore>& core(ShaderObject& s) { return s.core_; }
    static Gpu::Shader::Reflection& reflection(ShaderObject& s) { return s.reflection_; }
    static Gpu::Shader::GlslShader& glsl(ShaderObject& s) { return s.glsl_; }
    static std::map<std::string, ShaderObject::Program>& programs(ShaderObject& s) { return s.programs_; }
    static BlendDesc& desc(BlendState& s) { return s.desc_; }
    static RasterizerDesc& desc(RasterizerState& s) { return s.desc_; }
    static std::shared_ptr<GlCore>& core(SamplerState& s) { return s.core_; }
    static unsigned& name(SamplerState& s) { return s.name_; }
    using Program = ShaderObject::Program;
};

}  // namespace Platform::Gpu
