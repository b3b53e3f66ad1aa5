/*
 * Opens an EGL display and a GL context without a surface, sets up the fixed GL state, and takes
 * back the storage of GPU objects as they end. An object's destructor opens a ContextScope, which
 * locks the core and makes its context current, then recycles or deletes its GL names. Textures
 * and read-back buffers go to pools, from which takeTexture and takeBuffer serve later requests of
 * exactly the same shape or size. Deleting a name the context may have on record as bound, such as
 * a framebuffer or sampler, raises stateEpoch so that the state is applied afresh.
 */
#include "platform/gpu/GlCore.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/gpu/ContextScope.h"
#include "platform/gpu/MemoryGate.h"

namespace Platform::Gpu {

namespace {

// The two byte counts differ where GL stores more than the program does: an A8 pixel is 1 byte in
// memory but a 4-byte texel in GL. A G8R8G8B8 texel carries two pixels in its 4 bytes, hence 2 per
// pixel. The BGRA formats use RGBA8 storage and leave the channel swap to the GL_BGRA transfer.
constexpr FormatInfo kFormats[] = {
    {kFormatRgba16Float, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 8, "rgba16f"},
    {kFormatRgba16Unorm, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, 8, "rgba16"},
    {kFormatRgba16Snorm, GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, 8, 8, "rgba16_snorm"},
    {kFormatRg32Float, GL_RG32F, GL_RG, GL_FLOAT, 8, 8, "rg32f"},
    {kFormatRgba32Float, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 16, "rgba32f"},
    {kFormatRgba8Unorm, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 4, "rgba8"},
    {kFormatR32Float, GL_R32F, GL_RED, GL_FLOAT, 4, 4, "r32f"},
    {kFormatA8Unorm, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 1, "rgba8"},
    {kFormatG8R8G8B8Unorm, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 2, "rgba8"},
    {kFormatBgra8Unorm, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 4, "rgba8"},
    {kFormatBgrx8Unorm, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 4, "rgba8"},
};

// Number of scopes open on this thread; only the change between 0 and 1 switches the context.
thread_local int scopeDepth = 0;
// Atomic because failedSwitches reads it without taking a core's lock.
std::atomic<std::uint32_t> switchFailures{0};

// Needs no vertex data: IDs 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), a single triangle that
// covers the whole clip square.
const char* kExpandVertex = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pair of pixels Y0 U Y1 V becomes (U, Y0, V, 1) and (U, Y1, V, 1).
const char* kExpandFragment = R"(#version 450
layout(binding = 0) uniform sampler2D pairs;
layout(location = 0) out vec4 color;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 t = texelFetch(pairs, ivec2(p.x >> 1, p.y), 0);
    color = vec4(t.g, (p.x & 1) == 0 ? t.r : t.b, t.a, 1.0);
}
)";

// Returns 0 on failure. The compile results are not queried, since a shader that failed to compile
// also makes the link fail.
GLuint compileProgram(const char* vertex, const char* fragment)
{
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vs, 1, &vertex, nullptr);
    glShaderSource(fs, 1, &fragment, nullptr);
    glCompileShader(vs);
    glCompileShader(fs);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Asks for the names one by one, because a core profile has no single extension string to search.
bool hasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0) {
            return true;
        }
    }
    return false;
}

// Matches whole words in a space-separated list. Looking for "EGL_A" in "EGL_A_B EGL_A", the first
// hit is followed by '_' and rejected, and the search goes on from the next character to the
// second hit. A null list, which eglQueryString returns on error, contains nothing.
bool hasWord(const char* list, const char* word)
{
    if (list == nullptr) {
        return false;
    }
    const std::size_t n = std::strlen(word);
    for (const char* p = std::strstr(list, word); p; p = std::strstr(p + 1, word)) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) {
            return true;
        }
    }
    return false;
}

// Tries Mesa's surfaceless platform first, then the EGL devices in the order they are listed, and
// returns the first display that initialises. EGL_NO_DISPLAY means that none did.
EGLDisplay openDisplay()
{
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasWord(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) {
            return display;
        }
    }
    if (hasWord(client, "EGL_EXT_platform_device")) {
        // An extension function, so its address is looked up at run time and may be null.
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices && queryDevices(8, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                EGLint major = 0, minor = 0;
                if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) {
                    return display;
                }
            }
        }
    }
    return EGL_NO_DISPLAY;
}

}  // namespace

// The pointer refers to the static table, so it stays valid and is never freed by the caller.
const FormatInfo* formatInfo(std::uint32_t format)
{
    for (const auto& f : kFormats) {
        if (f.format == format) {
            return &f;
        }
    }
    return nullptr;
}

// Errors without a closer counterpart, GL_INVALID_OPERATION among them, become kFail.
HResult hresultFromGl(GLenum error)
{
    switch (error) {
    case GL_NO_ERROR: return Platform::Os::kOk;
    case GL_OUT_OF_MEMORY: return Platform::Os::kOutOfMemory;
    case GL_INVALID_ENUM:
    case GL_INVALID_VALUE: return Platform::Os::kInvalidArgument;
    default: return Platform::Os::kFail;
    }
}

HResult hresultFromEgl(EGLint error)
{
    switch (error) {
    case EGL_SUCCESS: return Platform::Os::kOk;
    case EGL_BAD_ALLOC: return Platform::Os::kOutOfMemory;
    case EGL_BAD_ATTRIBUTE:
    case EGL_BAD_PARAMETER:
    case EGL_BAD_MATCH:
    case EGL_BAD_CONFIG: return Platform::Os::kInvalidArgument;
    default: return Platform::Os::kFail;
    }
}

// Counts large textures too; callers subtract largePooledBytes to get what is charged to
// kPoolBytes.
std::size_t GlCore::pooledBytes() const
{
    std::size_t total = 0;
    for (const auto& t : texturePool) {
        total += t.bytes;
    }
    for (const auto& b : bufferPool) {
        total += b.size;
    }
    return total;
}

// Takes over the texture's names: they end up either in the pool or deleted. The class boundary is
// 256 MiB / 4 = 64 MiB, so a 100 MiB texture is large; if two large ones are already pooled, the
// older is dropped even when the 512 MiB budget has room.
void GlCore::recycleTexture(const PooledTexture& texture)
{
    // A deleted framebuffer may be the bound one, and GL hands its name out again:
    // the context must not trust its record of the binding.
    const auto drop = [this](const PooledTexture& t) {
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.name);
        ++stateEpoch;
    };
    // Bigger than the whole large budget, so no eviction could make room; dropping it at once
    // spares the entries already held.
    if (texture.bytes > kLargePoolBytes) {
        drop(texture);
        return;
    }
    // The oldest entries of the texture's own class make room: large ones against their own
    // limits, the others against the pool's (its buffers included).
    const bool large = texture.bytes > kPoolBytes / 4;
    const auto sameClass = [large](const PooledTexture& t) { return (t.bytes > kPoolBytes / 4) == large; };
    const std::size_t limit = large ? kLargePoolLimit : kPoolLimit;
    const std::size_t budget = large ? kLargePoolBytes : kPoolBytes;
    const auto held = [&] { return large ? largePooledBytes() : pooledBytes() - largePooledBytes(); };
    // Counting down the class keeps find_if from returning end(), which must be neither
    // dereferenced nor erased.
    for (auto count = std::size_t(std::count_if(texturePool.begin(), texturePool.end(), sameClass));
         count > 0 && (count >= limit || held() + texture.bytes > budget); --count) {
        const auto oldest = std::find_if(texturePool.begin(), texturePool.end(), sameClass);
        drop(*oldest);
        texturePool.erase(oldest);
    }
    // Appending keeps the vector ordered from oldest to newest, which the eviction above relies
    // on.
    texturePool.push_back(texture);
}

// The threshold must stay the same as in recycleTexture, or textures would be charged to the wrong
// budget.
std::size_t GlCore::largePooledBytes() const
{
    std::size_t total = 0;
    for (const auto& t : texturePool) {
        total += t.bytes > kPoolBytes / 4 ? t.bytes : 0;
    }
    return total;
}

// A hit leaves the pool and belongs to the caller, with its old contents, since nothing here
// clears them. On a miss the result carries the requested shape with name, framebuffer and bytes
// 0, and name 0 tells the caller to make the storage.
GlCore::PooledTexture GlCore::takeTexture(GLenum target, GLenum internal, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t samples)
{
    for (auto it = texturePool.begin(); it != texturePool.end(); ++it) {
        if (it->target == target && it->internal == internal && it->width == width && it->height == height
            && it->samples == samples) {
            // Copied first, because erase invalidates the iterator.
            const PooledTexture found = *it;
            texturePool.erase(it);
            return found;
        }
    }
    return PooledTexture{target, internal, width, height, samples, 0, 0, 0};
}

// Buffers have no large class: one above 64 MiB is deleted at once. The others share kPoolBytes
// with the small textures, but only buffers are evicted here, oldest first, so a ninth buffer
// pushes out the first.
void GlCore::recycleBuffer(std::size_t size, GLuint name)
{
    if (size > kPoolBytes / 4) {
        glDeleteBuffers(1, &name);
        return;
    }
    while (!bufferPool.empty()
           && (bufferPool.size() >= kPoolLimit || pooledBytes() - largePooledBytes() + size > kPoolBytes)) {
        glDeleteBuffers(1, &bufferPool.front().name);
        bufferPool.erase(bufferPool.begin());
    }
    bufferPool.push_back({size, name});
}

// Only an exact size matches; a larger pooled buffer is passed over.
GLuint GlCore::takeBuffer(std::size_t size)
{
    for (auto it = bufferPool.begin(); it != bufferPool.end(); ++it) {
        if (it->size == size) {
            const GLuint name = it->name;
            bufferPool.erase(it);
            return name;
        }
    }
    return 0;
}

// Also runs for a core whose open failed halfway. Names still 0 do no harm, as GL ignores 0 in its
// delete calls. ContextScope takes a shared pointer, and none is left at this point, so the lock
// and the switch are done by hand.
GlCore::~GlCore()
{
    if (context != EGL_NO_CONTEXT) {
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
                for (const auto& t : texturePool) {
                    glDeleteFramebuffers(1, &t.framebuffer);
                    glDeleteTextures(1, &t.name);
                }
                for (const auto& b : bufferPool) {
                    glDeleteBuffers(1, &b.name);
                }
                glDeleteProgram(expandProgram);
                glDeleteTextures(1, &zeroTexture);
                glDeleteProgramPipelines(1, &pipeline);
                glDeleteVertexArrays(1, &vertexArray);
                glDeleteFramebuffers(1, &emptyFramebuffer);
                // Released before eglDestroyContext, since EGL puts off destroying a context that
                // is still current.
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
        }
        eglDestroyContext(display, context);
    }
    // The display stays initialised: EGL displays are shared by the process.
}

// The out parameter is set only on success; on an early return the local pointer destroys whatever
// was already opened.
HResult GlCore::open(std::shared_ptr<GlCore>& out)
{
    auto core = std::make_shared<GlCore>();
    core->display = openDisplay();
    if (core->display == EGL_NO_DISPLAY) {
        return Platform::Os::kFail;
    }
    // The API choice decides which kind of context eglCreateContext makes, and EGL's default is
    // OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        return hresultFromEgl(eglGetError());
    }
    const char* extensions = eglQueryString(core->display, EGL_EXTENSIONS);
    // Either extension permits the EGL_NO_CONFIG_KHR passed below; no config is needed as there is
    // no surface to match.
    if (!hasWord(extensions, "EGL_KHR_no_config_context") && !hasWord(extensions, "EGL_MESA_configless_context")) {
        return Platform::Os::kFail;
    }
    std::vector<EGLint> attributes = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
    // One context serves every thread, so handing it over need not flush.
    if (hasWord(extensions, "EGL_KHR_context_flush_control")) {
        attributes.push_back(EGL_CONTEXT_RELEASE_BEHAVIOR_KHR);
        attributes.push_back(EGL_CONTEXT_RELEASE_BEHAVIOR_NONE_KHR);
    }
    // Ends the list, so it has to follow the optional pair.
    attributes.push_back(EGL_NONE);
    core->context = eglCreateContext(core->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes.data());
    if (core->context == EGL_NO_CONTEXT) {
        return hresultFromEgl(eglGetError());
    }
    const HResult hr = core->initialiseGl();
    if (hr < 0) {
        return hr;
    }
    out = std::move(core);
    return Platform::Os::kOk;
}

HResult GlCore::initialiseGl()
{
    // ContextScope wants a shared pointer, which a member function doesn't have at hand. The empty
    // deleter makes this one non-owning, so its end does not delete the core.
    std::shared_ptr<GlCore> self(this, [](GlCore*) {});
    ContextScope scope(self);
    if (eglGetCurrentContext() != context) {
        return hresultFromEgl(eglGetError());
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 4.6 gives 46 and passes, 4.4 gives 44 and is refused.
    if (major * 10 + minor < 45) {
        return Platform::Os::kFail;
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer = name ? name : "";
    nvxMemoryInfo = hasExtension("GL_NVX_gpu_memory_info");
    if (nvxMemoryInfo) {
        GLint kilobytes = 0;
        glGetIntegerv(0x9047, &kilobytes);  // GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
        // Widened before multiplying: 8388608 kilobytes times 1024 would not fit in 32 bits.
        videoMemory = static_cast<std::uint64_t>(kilobytes) * 1024u;
    }
    interlock = hasExtension("GL_ARB_fragment_shader_interlock");
    GLint renderable = GL_FALSE;
    glGetInternalformativ(GL_TEXTURE_2D, GL_RGBA16_SNORM, GL_COLOR_RENDERABLE, 1, &renderable);
    snormRenderable = renderable == GL_TRUE;
    if (!snormRenderable) {
        return Platform::Os::kFail;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);

    // Row 0 is the top row everywhere and NDC y = +1 lands on it; depth is 0 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    // GL starts with dithering enabled, which may alter the colour values written.
    glDisable(GL_DITHER);
    glCreateVertexArrays(1, &vertexArray);
    glCreateProgramPipelines(1, &pipeline);
    glCreateFramebuffers(1, &emptyFramebuffer);
    glCreateTextures(GL_TEXTURE_2D, 1, &zeroTexture);
    glTextureStorage2D(zeroTexture, 1, GL_RGBA8, 1, 1);
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    // New texture storage has undefined contents, so the texel must be cleared before empty slots
    // read it.
    glClearTexImage(zeroTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, zero);
    expandProgram = compileProgram(kExpandVertex, kExpandFragment);
    if (expandProgram == 0) {
        return Platform::Os::kFail;
    }
    // GL keeps an error until it is read, so this one query covers the unchecked calls above.
    return hresultFromGl(glGetError());
}

// The lock comes first, since a context can be current on only one thread at a time. A nested
// scope takes the recursive lock again and raises the depth from 1 to 2 without switching. A
// failed switch is only counted, not reported to the caller. The core is kept as a raw pointer and
// must outlive the scope.
ContextScope::ContextScope(const std::shared_ptr<GlCore>& core) : core_(core.get())
{
    core_->lock.lock();
    if (scopeDepth++ == 0 && !eglMakeCurrent(core_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, core_->context)) {
        ++switchFailures;
    }
}

// The context is released before the lock; in the other order, the next thread could try to make
// it current while this one still held it, and EGL would refuse.
ContextScope::~ContextScope()
{
    if (--scopeDepth == 0 && !eglMakeCurrent(core_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
        ++switchFailures;
    }
    core_->lock.unlock();
}

// A running total for the process, over all cores and threads.
std::uint32_t ContextScope::failedSwitches()
{
    return switchFailures.load();
}

bool ContextScope::contextCurrentOnThisThread()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

// Hands the storage to the pool rather than deleting it. The scope ends before the members are
// destroyed, so core_ still keeps the core alive while its lock is released.
Texture::~Texture()
{
    if (core_ && name_ != 0) {
        ContextScope scope(core_);
        const FormatInfo* info = formatInfo(desc_.format);
        // The first factor is widened so that the product is computed in size_t. A 1920 x 1080
        // rgba16f texture with one sample gives 1920 * 1080 * 8 = 16588800 bytes.
        const std::size_t bytes = std::size_t(desc_.width) * desc_.height * info->texelBytes * desc_.sampleCount;
        core_->heldBytes -= bytes;
        // The gate asked is that of the thread running this destructor, whichever thread made the
        // texture.
        if (MemoryGate* gate = threadMemoryGate()) {
            gate->release(bytes);
        }
        core_->recycleTexture({target_, info->internal, desc_.width, desc_.height, desc_.sampleCount, name_,
                               framebuffer_, bytes});
    }
}

StagingTexture::~StagingTexture()
{
    if (core_ && buffer_ != 0) {
        ContextScope scope(core_);
        // Unmapped before pooling, so that the next taker does not receive a buffer that is still
        // mapped.
        if (mapped_) {
            glUnmapNamedBuffer(buffer_);
        }
        core_->heldBytes -= static_cast<std::size_t>(packedPitch_) * desc_.height;
        core_->recycleBuffer(static_cast<std::size_t>(packedPitch_) * desc_.height, buffer_);
    }
}

// One shader can own several linked programs, stored by key, and all of them end with it.
ShaderObject::~ShaderObject()
{
    if (core_) {
        ContextScope scope(core_);
        for (auto& [key, program] : programs_) {
            glDeleteProgram(program.name);
        }
        // GL may hand the freed names out again: the context must not trust its record of them.
        ++core_->stateEpoch;
    }
}

// Vertex buffers bypass the pool: the name is deleted at once and its size leaves heldBytes.
VertexBuffer::~VertexBuffer()
{
    if (core_ && name_ != 0) {
        ContextScope scope(core_);
        glDeleteBuffers(1, &name_);
        core_->heldBytes -= size_;
        ++core_->stateEpoch;
    }
}

// The name is a vertex array object; raising the epoch keeps a reused name from passing for the
// one last bound.
InputLayout::~InputLayout()
{
    if (core_ && name_ != 0) {
        ContextScope scope(core_);
        glDeleteVertexArrays(1, &name_);
        ++core_->stateEpoch;
    }
}

SamplerState::~SamplerState()
{
    if (core_ && name_ != 0) {
        ContextScope scope(core_);
        glDeleteSamplers(1, &name_);
        ++core_->stateEpoch;
    }
}

}  // namespace Platform::Gpu
