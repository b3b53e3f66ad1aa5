/*
 * Makes the GPU objects that a Context later binds and draws with, and answers questions about the
 * adapter's memory and formats. One GlCore is shared by the device, the context and the GL-backed
 * objects; it carries the recycling pools, the count of held bytes and the state epoch. A typical
 * creation method resets its output, rejects bad arguments, enters a ContextScope, clears old GL
 * errors, makes the GL object and fills the output only after the error check. Views, constant
 * buffers, blend and rasterizer states hold plain data and need no GL object of their own, apart
 * from the framebuffer that a render target view attaches to its texture.
 */
#include "platform/gpu/Device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "platform/gpu/GlCore.h"
#include "platform/gpu/MemoryGate.h"
#include "platform/gpu/ShaderProgram.h"
#include "platform/gpu/VideoMemory.h"
#include "platform/os/Machine.h"

namespace Platform::Gpu {

using Platform::Os::kFail;
using Platform::Os::kInvalidArgument;
using Platform::Os::kOutOfMemory;
using Platform::Os::kOk;

namespace {

// GL keeps errors until they are read, so a creation method drains them first; otherwise its
// closing glGetError could report a failure left by earlier work.
void clearErrors()
{
    // One call returns one recorded error, and several may be waiting, hence the loop.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Fills level 0 of a texture from rows that may have padding between them. A rowPitch of 0 means
// tightly packed rows. The caller must have the context current and supply height rows of memory.
void uploadRows(GLuint texture, std::uint32_t width, std::uint32_t height, GLenum format, GLenum type,
                std::uint32_t texelBytes, const SubresourceData& data)
{
    // The default alignment of 4 would round row starts up, which breaks rows whose byte length is
    // not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto* bytes = static_cast<const std::uint8_t*>(data.memory);
    const std::uint32_t pitch = data.rowPitch ? data.rowPitch : width * texelBytes;
    // GL counts the row length in texels, not bytes, so a single upload works only if the pitch is
    // a whole number of texels. With 4-byte texels and a width of 100, a pitch of 416 gives a row
    // length of 104; a pitch of 402 has to take the loop below.
    if (pitch % texelBytes == 0) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / texelBytes));
        glTextureSubImage2D(texture, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), format, type,
                            bytes);
        // The row length is context-wide state; left set, it would skew the next upload that
        // expects packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    // Each upload is one row high, so GL never has to step between rows and the odd pitch is
    // applied by the pointer arithmetic alone.
    for (std::uint32_t y = 0; y < height; ++y) {
        glTextureSubImage2D(texture, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(width), 1, format, type,
                            bytes + static_cast<std::size_t>(y) * pitch);
    }
}

// YUY2 pairs go up as half-width RGBA and are spread to one texel per pixel by a pass.
void uploadYuy2(GlCore& core, GLuint texture, std::uint32_t width, std::uint32_t height,
                const SubresourceData& data)
{
    // Rounded up so that an odd last pixel still gets its pair: a width of 5 gives 3 pairs, which
    // is 12 bytes per packed row.
    const std::uint32_t pairs = (width + 1) / 2;
    GLuint packed = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &packed);
    glTextureStorage2D(packed, 1, GL_RGBA8, static_cast<GLsizei>(pairs), static_cast<GLsizei>(height));
    // One pair is 4 bytes and counts as one RGBA texel here, so the width passed is in pairs and a
    // zero rowPitch becomes pairs * 4.
    uploadRows(packed, pairs, height, GL_RGBA, GL_UNSIGNED_BYTE, 4, data);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewportIndexedf(0, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    // The pass sets framebuffer, viewport, blending, program and vertex array directly, while a
    // Context remembers in its Applied record what GL holds. Raising the epoch marks such a record
    // as out of date; without it a later draw could skip state calls it needs.
    ++core.stateEpoch;
    // State left by an earlier draw could blend, cull, clip, mask or outline the pass, so each of
    // these is set to let every pixel through unchanged.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(core.expandProgram);
    glBindVertexArray(core.vertexArray);
    glBindTextureUnit(0, packed);
    // Sampler 0 removes any sampler object left on the unit, so that the packed texture is read
    // with its own parameters.
    glBindSampler(0, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    glBindTextureUnit(0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &packed);
}

// Turns a texture address number into a GL wrap mode for the three axes in createSamplerState.
// Number 3 and any number not listed clamp to the edge.
GLenum blendAddress(std::uint32_t mode)
{
    switch (mode) {
    case 1: return GL_REPEAT;
    case 2: return GL_MIRRORED_REPEAT;
    case 4: return GL_CLAMP_TO_BORDER;
    case 5: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_CLAMP_TO_EDGE;
    }
}

}  // namespace

// Defined here because it needs the full Device type; it only hands the device's core to the other
// constructor, which does the locking.
ContextScope::ContextScope(const Device& device) : ContextScope(device.core()) {}

Device::Device(std::shared_ptr<GlCore> core) : core_(std::move(core)) {}

Device::~Device() = default;

// Opens the core and gives it to both a device and its immediate context, so either may be
// destroyed first. On failure both outputs keep what they held before.
HResult Device::create(std::unique_ptr<Device>& device, std::unique_ptr<Context>& context)
{
    std::shared_ptr<GlCore> core;
    const HResult hr = GlCore::open(core);
    if (hr < 0) {
        return hr;
    }
    device.reset(new Device(core));
    context = std::make_unique<Context>(core);
    return kOk;
}

std::uint32_t Device::featureLevel() const
{
    return 0xb100;  // what an OpenGL 4.5 core context offers the program
}

const std::string& Device::gpuName() const
{
    return core_->renderer;
}

std::uint64_t Device::dedicatedVideoMemory() const
{
    return core_->videoMemory;
}

// Reports budget and usage in bytes, either from the driver's memory counters or, without them,
// from the machine's physical memory. The outputs are written only on success.
HResult queryVideoMemory(const Device& device, std::uint64_t& budget, std::uint64_t& usage)
{
    const std::shared_ptr<GlCore>& core_ = device.core();
    if (core_->nvxMemoryInfo) {
        ContextScope scope(core_);
        clearErrors();
        GLint total = 0;
        GLint current = 0;
        glGetIntegerv(0x9048, &total);    // GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, KiB
        glGetIntegerv(0x9049, &current);  // GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, KiB
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            return hresultFromGl(error);
        }
        // The counters come back as signed integers; a negative one would turn into a huge number
        // in the unsigned conversion below.
        if (total < 0 || current < 0) {
            return Platform::Os::kFail;
        }
        // The counters are in KiB. A total of 8388608 with 6291456 available gives a budget of 8
        // GiB and a usage of 2 GiB.
        budget = static_cast<std::uint64_t>(total) * 1024;
        // The std::min keeps the subtraction from wrapping when more is reported available than
        // the total; usage is then 0.
        usage = budget - std::min(budget, static_cast<std::uint64_t>(current) * 1024);
        return kOk;
    }
    // A device without its own memory draws from the machine's.
    std::uint64_t available = 0;
    if (const HResult hr = Platform::Os::availablePhysicalMemoryBytes(available); hr < 0) {
        return hr;
    }
    // Usage is what this core's objects hold, and the budget adds the free memory on top, so
    // budget minus usage is the memory still available. With 200 MiB held and 3000 MiB free, the
    // budget is 3200 MiB.
    usage = core_->heldBytes.load();
    budget = usage + available;
    return kOk;
}

bool Device::rasterizerOrderedViewsSupported() const
{
    return core_->interlock;
}

// An unknown format fails with support left at 0. The packed G8R8G8B8 format can only be loaded
// and sampled, which matches createTexture2D refusing it as a render target or for unordered
// access.
HResult Device::checkFormatSupport(std::uint32_t format, std::uint32_t& support) const
{
    support = 0;
    const FormatInfo* info = formatInfo(format);
    if (info == nullptr) {
        return kInvalidArgument;
    }
    support = kSupportTexture2D | kSupportShaderLoad | kSupportShaderSample;
    if (format != kFormatG8R8G8B8Unorm) {
        support |= kSupportRenderTarget | kSupportBlendable | kSupportMultisampleResolve
                   | kSupportTypedUnorderedAccess;
    }
    return kOk;
}

// Checks the description, asks the memory gate, then takes a recycled texture or makes a new one,
// sets its swizzle and uploads the initial data. The output stays null on every failure.
HResult Device::createTexture2D(const TextureDesc& desc, const SubresourceData* initial,
                                std::shared_ptr<Texture>& out) const
{
    out.reset();
    const FormatInfo* info = formatInfo(desc.format);
    const auto maxSize = static_cast<std::uint32_t>(core_->maxTextureSize);
    if (info == nullptr || desc.width == 0 || desc.height == 0 || desc.width > maxSize || desc.height > maxSize
        || desc.sampleCount == 0) {
        return kInvalidArgument;
    }
    const bool multisampled = desc.sampleCount > 1;
    // A multisampled texture can only be rendered to here: it takes no shader or unordered access
    // binding and no initial data.
    if (multisampled && ((desc.bindFlags & (kBindShaderResource | kBindUnorderedAccess)) || initial)) {
        return kInvalidArgument;
    }
    if (desc.format == kFormatG8R8G8B8Unorm && (desc.bindFlags & (kBindRenderTarget | kBindUnorderedAccess))) {
        return kInvalidArgument;
    }
    if (initial && initial->memory == nullptr) {
        return kInvalidArgument;
    }
    // The first factor is widened so that the whole product is computed in size_t: 16384 x 16384
    // texels of 16 bytes is 4 GiB, which would wrap to 0 in 32 bits.
    const std::size_t bytes = std::size_t(desc.width) * desc.height * info->texelBytes * desc.sampleCount;
    // Asked before any GL work, so a refusal leaves nothing to undo. A thread without a gate is
    // not limited.
    if (MemoryGate* gate = threadMemoryGate(); gate != nullptr && !gate->admit(bytes)) {
        return kOutOfMemory;
    }
    ContextScope scope(core_);
    clearErrors();
    // Declared after the scope and so destroyed before it: on an early return the texture's
    // destructor runs while the context is still current.
    std::shared_ptr<Texture> texture(GlAccess::newTexture());
    GlAccess::core(*texture) = core_;
    GlAccess::desc(*texture) = desc;
    const GLenum target = multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    GlAccess::target(*texture) = target;
    const auto w = static_cast<GLsizei>(desc.width);
    const auto h = static_cast<GLsizei>(desc.height);
    // A name of 0 means that the pool had no match. A recycled texture may bring its framebuffer
    // along, which then belongs to this object.
    const GlCore::PooledTexture pooled = core_->takeTexture(target, info->internal, desc.width, desc.height,
                                                            desc.sampleCount);
    GLuint name = pooled.name;
    GlAccess::framebuffer(*texture) = pooled.framebuffer;
    if (name == 0) {
        glCreateTextures(target, 1, &name);
        if (multisampled) {
            glTextureStorage2DMultisample(name, static_cast<GLsizei>(desc.sampleCount), info->internal, w, h,
                                          GL_TRUE);
        } else {
            // There is a single mip level, and the default minification filter expects mipmaps, so
            // both filters are set to nearest.
            glTextureStorage2D(name, 1, info->internal, w, h);
            glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
    } else if ((initial == nullptr && !(desc.bindFlags & kBindOverwritten)) || desc.format == kFormatG8R8G8B8Unorm) {
        // Recycled storage starts cleared, as new storage does.
        if (multisampled) {
            const float zero[4] = {0, 0, 0, 0};
            glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDisable(GL_SCISSOR_TEST);
            // A reference into the texture object: a framebuffer made for this clear stays with
            // the texture, and createRenderTargetView uses it again.
            GLuint& framebuffer = GlAccess::framebuffer(*texture);
            if (framebuffer == 0) {
                glCreateFramebuffers(1, &framebuffer);
                glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, name, 0);
            }
            glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, zero);
        } else {
            // A null data pointer fills the level with zeros.
            glClearTexImage(name, 0, info->transferFormat, info->transferType, nullptr);
        }
    }
    GlAccess::name(*texture) = name;
    // Counted once the object owns the storage: its destructor takes the same bytes off.
    core_->heldBytes += bytes;
    // Set for recycled textures too: the pool is asked by internal format, not by desc.format, so
    // a recycled name could still carry the swizzle of another format. Multisampled textures are
    // skipped, as no shader view of them can be made.
    if (!multisampled) {
        const GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        const GLint alphaOnly[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_ALPHA};
        const GLint opaque[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
        // Alpha-only textures read as (0, 0, 0, a), and Bgrx ones read alpha as 1 whatever the
        // stored byte is.
        const GLint* swizzle = desc.format == kFormatA8Unorm     ? alphaOnly
                               : desc.format == kFormatBgrx8Unorm ? opaque
                                                                  : identity;
        glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // Checked before the upload so that failed storage, such as running out of memory, is reported
    // as such and nothing is written to it. Returning drops the texture and its bytes with it.
    const GLenum storageError = glGetError();
    if (storageError != GL_NO_ERROR) {
        return hresultFromGl(storageError);
    }
    if (initial) {
        if (desc.format == kFormatG8R8G8B8Unorm) {
            uploadYuy2(*core_, name, desc.width, desc.height, *initial);
        } else if (desc.format == kFormatA8Unorm) {
            // Alpha-only data has one byte per pixel but is stored as RGBA, so each byte is moved
            // to the fourth channel and the rest stay 0. With a width of 4 and a pitch of 8, pixel
            // (2, 1) goes from source byte 10 to byte 27.
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(desc.width) * desc.height * 4, 0);
            const auto* src = static_cast<const std::uint8_t*>(initial->memory);
            const std::uint32_t pitch = initial->rowPitch ? initial->rowPitch : desc.width;
            for (std::uint32_t y = 0; y < desc.height; ++y) {
                for (std::uint32_t x = 0; x < desc.width; ++x) {
                    rgba[(static_cast<std::size_t>(y) * desc.width + x) * 4 + 3] = src[y * pitch + x];
                }
            }
            // The expanded rows are tightly packed whatever the source pitch was, hence the new
            // pitch of four bytes per pixel.
            const SubresourceData expanded{rgba.data(), desc.width * 4, 0};
            uploadRows(name, desc.width, desc.height, GL_RGBA, GL_UNSIGNED_BYTE, 4, expanded);
        } else {
            uploadRows(name, desc.width, desc.height, info->transferFormat, info->transferType, info->texelBytes,
                       *initial);
        }
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        return hresultFromGl(error);
    }
    // Handed over only now, so a caller never sees a texture whose upload failed.
    out = std::move(texture);
    return kOk;
}

// The texture must have been created with the render target flag. The framebuffer lives on the
// texture, not on the view, so several views of one texture share it.
HResult Device::createRenderTargetView(const std::shared_ptr<Texture>& texture,
                                       std::shared_ptr<RenderTargetView>& view) const
{
    view.reset();
    if (!texture || !(texture->desc().bindFlags & kBindRenderTarget)) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    unsigned& framebuffer = GlAccess::framebuffer(*texture);
    if (framebuffer == 0) {
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, GlAccess::name(*texture), 0);
        if (glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &framebuffer);
            // Zeroed after deletion so that the texture does not keep a dead name, which a later
            // call would take for a usable framebuffer.
            framebuffer = 0;
            return kInvalidArgument;
        }
    }
    view = std::make_shared<RenderTargetView>();
    GlAccess::texture(*view) = texture;
    return kOk;
}

// The view only records its texture and makes no GL call, so no context scope is entered.
HResult Device::createShaderResourceView(const std::shared_ptr<Texture>& texture,
                                         std::shared_ptr<ShaderResourceView>& view) const
{
    view.reset();
    if (!texture || !(texture->desc().bindFlags & kBindShaderResource)) {
        return kInvalidArgument;
    }
    view = std::make_shared<ShaderResourceView>();
    GlAccess::texture(*view) = texture;
    return kOk;
}

// Works like the shader resource view, with its own bind flag. Multisampled and G8R8G8B8 textures
// never qualify, since createTexture2D refuses them that flag.
HResult Device::createUnorderedAccessView(const std::shared_ptr<Texture>& texture,
                                          std::shared_ptr<UnorderedAccessView>& view) const
{
    view.reset();
    if (!texture || !(texture->desc().bindFlags & kBindUnorderedAccess)) {
        return kInvalidArgument;
    }
    view = std::make_shared<UnorderedAccessView>();
    GlAccess::texture(*view) = texture;
    return kOk;
}

// Makes a buffer the CPU can map for reading, sized for one single-sampled image. The packed
// G8R8G8B8 format is refused.
HResult Device::createStagingTexture(const TextureDesc& desc, std::shared_ptr<StagingTexture>& out) const
{
    out.reset();
    const FormatInfo* info = formatInfo(desc.format);
    if (info == nullptr || desc.format == kFormatG8R8G8B8Unorm || desc.width == 0 || desc.height == 0
        || desc.sampleCount != 1) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    clearErrors();
    std::shared_ptr<StagingTexture> staging(GlAccess::newStaging());
    GlAccess::core(*staging) = core_;
    GlAccess::desc(*staging) = desc;
    // Two pitches are kept: rowPitch for rows in the program's pixel layout and packedPitch for
    // rows as the buffer stores them. For a format with 1 CPU byte and 4 stored bytes per pixel, a
    // width of 100 gives 100 and 400.
    GlAccess::rowPitch(*staging) = desc.width * info->cpuBytes;
    GlAccess::packedPitch(*staging) = desc.width * info->texelBytes;
    unsigned& buffer = GlAccess::buffer(*staging);
    // Sized by the packed pitch, since that is the layout the buffer holds.
    const std::size_t size = static_cast<std::size_t>(GlAccess::packedPitch(*staging)) * desc.height;
    buffer = core_->takeBuffer(size);
    if (buffer == 0) {
        glCreateBuffers(1, &buffer);
        // The storage is immutable and its flags fix its use: it can be mapped for reading but not
        // for writing. The client storage bit is a hint to keep it in memory near the CPU.
        glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(size), nullptr, GL_MAP_READ_BIT | GL_CLIENT_STORAGE_BIT);
    }
    core_->heldBytes += size;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        return hresultFromGl(error);
    }
    out = std::move(staging);
    return kOk;
}

// A constant buffer is kept as bytes in ordinary memory, so no context scope is needed. The size
// must be a non-zero multiple of 16: 32 is accepted, 20 is not. If given, initial must point to at
// least size bytes.
HResult Device::createBuffer(std::uint32_t size, const void* initial, std::shared_ptr<Buffer>& buffer) const
{
    buffer.reset();
    if (size == 0 || size % 16 != 0) {
        return kInvalidArgument;
    }
    // Shared by every device in the process and atomic, so buffers made on different threads get
    // different ids. Counting starts at 1, which leaves 0 unused.
    static std::atomic<std::uint64_t> nextId{1};
    buffer = std::make_shared<Buffer>();
    GlAccess::id(*buffer) = nextId++;
    auto& bytes = GlAccess::bytes(*buffer);
    // Zeroed first, so a buffer made without initial data has defined contents.
    bytes.assign(size, 0);
    if (initial) {
        std::memcpy(bytes.data(), initial, size);
    }
    return kOk;
}

// Unlike a constant buffer, this one is a GL buffer from the start and its size need not be a
// multiple of 16.
HResult Device::createVertexBuffer(std::uint32_t size, const void* initial,
                                  std::shared_ptr<VertexBuffer>& out) const
{
    out.reset();
    if (size == 0) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    clearErrors();
    std::shared_ptr<VertexBuffer> buffer(GlAccess::newVertexBuffer());
    GlAccess::core(*buffer) = core_;
    GlAccess::size(*buffer) = size;
    unsigned& name = GlAccess::name(*buffer);
    glCreateBuffers(1, &name);
    // The size is fixed from here on. The dynamic storage bit is what permits later updates of the
    // contents from CPU memory; without it GL rejects them. With a null initial pointer the
    // contents are undefined until written.
    glNamedBufferStorage(name, size, initial, GL_DYNAMIC_STORAGE_BIT);
    core_->heldBytes += size;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        return hresultFromGl(error);
    }
    out = std::move(buffer);
    return kOk;
}

namespace {

struct VertexFormatInfo {
    std::uint32_t components;
    GLenum type;
};

// Every listed format has 32-bit components, and createInputLayout relies on this when it counts 4
// bytes per component. A format with smaller components would need that calculation changed as
// well.
bool vertexFormatInfo(std::uint32_t format, VertexFormatInfo& info)
{
    switch (format) {
    case 2: info = {4, GL_FLOAT}; return true;
    case 3: info = {4, GL_UNSIGNED_INT}; return true;
    case 4: info = {4, GL_INT}; return true;
    case 6: info = {3, GL_FLOAT}; return true;
    case 7: info = {3, GL_UNSIGNED_INT}; return true;
    case 8: info = {3, GL_INT}; return true;
    case 16: info = {2, GL_FLOAT}; return true;
    case 17: info = {2, GL_UNSIGNED_INT}; return true;
    case 18: info = {2, GL_INT}; return true;
    case 41: info = {1, GL_FLOAT}; return true;
    case 42: info = {1, GL_UNSIGNED_INT}; return true;
    case 43: info = {1, GL_INT}; return true;
    default: return false;
    }
}

}  // namespace

// Resolves the elements' offsets first and then records them in a vertex array object. Formats are
// checked before the scope is entered, so a refused element leaves no GL object behind.
HResult Device::createInputLayout(const InputElement* elements, std::uint32_t count,
                                  std::shared_ptr<InputLayout>& out) const
{
    out.reset();
    std::vector<InputElement> resolved;
    std::vector<VertexFormatInfo> infos;
    // The byte just past the previous element, where an appended element starts. Formats 6, 16 and
    // 41, all appended, land at offsets 0, 12 and 20.
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        VertexFormatInfo info{};
        if (!vertexFormatInfo(elements[i].format, info)) {
            return kInvalidArgument;
        }
        InputElement element = elements[i];
        if (element.offset == kAppendAlignedElement) {
            element.offset = next;
        }
        // An explicit offset moves this position too, so an appended element follows the one
        // listed before it, not the highest offset so far.
        next = element.offset + info.components * 4;
        resolved.push_back(element);
        infos.push_back(info);
    }
    ContextScope scope(core_);
    clearErrors();
    std::shared_ptr<InputLayout> layout(GlAccess::newInputLayout());
    GlAccess::core(*layout) = core_;
    unsigned& name = GlAccess::name(*layout);
    glCreateVertexArrays(1, &name);
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        // Elements come in the vertex shader's input order, which is where its inputs were placed.
        const auto location = static_cast<GLuint>(i);
        glEnableVertexArrayAttrib(name, location);
        if (infos[i].type == GL_FLOAT) {
            glVertexArrayAttribFormat(name, location, static_cast<GLint>(infos[i].components), GL_FLOAT, GL_FALSE,
                                      resolved[i].offset);
        } else {
            glVertexArrayAttribIFormat(name, location, static_cast<GLint>(infos[i].components), infos[i].type,
                                       resolved[i].offset);
        }
        // All attributes read from binding 0, because the context has a single vertex buffer slot.
        glVertexArrayAttribBinding(name, location, 0);
    }
    GlAccess::elements(*layout) = std::move(resolved);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        return hresultFromGl(error);
    }
    out = std::move(layout);
    return kOk;
}

// Unpacks the blob into reflection data and SPIR-V, turns that into GLSL kept on the shader
// object, and links it once as a trial.
HResult Device::createShader(Gpu::Shader::Stage stage, const void* blob, std::size_t size,
                             std::shared_ptr<ShaderObject>& out) const
{
    out.reset();
    std::shared_ptr<ShaderObject> shader(GlAccess::newShader());
    std::vector<std::uint32_t> spirv;
    // The stage stored in the blob must be the one asked for, so a pixel shader blob passed to
    // createVertexShader fails here.
    if (!Gpu::Shader::unpackBlob(blob, size, GlAccess::reflection(*shader), spirv)
        || GlAccess::reflection(*shader).stage != stage) {
        return kInvalidArgument;
    }
    std::string error;
    if (!Gpu::Shader::emitGlsl(GlAccess::reflection(*shader), spirv, GlAccess::glsl(*shader), error)) {
        return kInvalidArgument;
    }
    GlAccess::core(*shader) = core_;
    ContextScope scope(core_);
    // Built now with default formats so that a faulty shader fails here rather than at a draw,
    // then dropped (never bound, so no context holds its name): the driver keeps several hundred
    // kilobytes for each linked program, and most of the shaders made at start-up are never
    // drawn with. The first draw links it again.
    if (shaderProgram(*shader, nullptr) == nullptr) {
        return kFail;
    }
    for (const auto& [key, program] : GlAccess::programs(*shader)) {
        glDeleteProgram(program.name);
    }
    // The cached entries go together with their programs; an entry left behind would hand a
    // deleted name to a later draw.
    GlAccess::programs(*shader).clear();
    out = std::move(shader);
    return kOk;
}

// This and the two methods below differ only in the stage that the blob must declare.
HResult Device::createVertexShader(const void* blob, std::size_t size, std::shared_ptr<ShaderObject>& shader) const
{
    return createShader(Gpu::Shader::Stage::Vertex, blob, size, shader);
}

HResult Device::createPixelShader(const void* blob, std::size_t size, std::shared_ptr<ShaderObject>& shader) const
{
    return createShader(Gpu::Shader::Stage::Pixel, blob, size, shader);
}

HResult Device::createComputeShader(const void* blob, std::size_t size, std::shared_ptr<ShaderObject>& shader) const
{
    return createShader(Gpu::Shader::Stage::Compute, blob, size, shader);
}

// GL has no blend state object, so the state is just the stored description, taken without checks.
HResult Device::createBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>& state) const
{
    state = std::make_shared<BlendState>();
    GlAccess::desc(*state) = desc;
    return kOk;
}

// Also only a stored description, but its fill mode must be 2 or 3 and its cull mode 1 to 3;
// anything else leaves the output null.
HResult Device::createRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>& state) const
{
    state.reset();
    if ((desc.fillMode != 2 && desc.fillMode != 3) || desc.cullMode < 1 || desc.cullMode > 3) {
        return kInvalidArgument;
    }
    state = std::make_shared<RasterizerState>();
    GlAccess::desc(*state) = desc;
    return kOk;
}

HResult Device::createSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>& out) const
{
    out.reset();
    ContextScope scope(core_);
    std::shared_ptr<SamplerState> state(GlAccess::newSampler());
    GlAccess::core(*state) = core_;
    unsigned& name = GlAccess::name(*state);
    glCreateSamplers(1, &name);
    // Filter 0 samples the nearest texel and every other value is linear. No mipmap filter is
    // chosen, as the textures made here have one level.
    const bool point = desc.filter == 0;
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(blendAddress(desc.addressU)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(blendAddress(desc.addressV)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, static_cast<GLint>(blendAddress(desc.addressW)));
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, desc.borderColor);
    // Only this filter value uses maxAnisotropy; for the others the field is ignored.
    if (desc.filter == 0x55) {
        glSamplerParameterf(name, 0x84FE, static_cast<float>(desc.maxAnisotropy));  // TEXTURE_MAX_ANISOTROPY
    }
    // Errors from the calls above do not fail the creation, for example where the driver does not
    // know the anisotropy parameter. They are dropped here so that a later check does not pick
    // them up.
    clearErrors();
    out = std::move(state);
    return kOk;
}

}  // namespace Platform::Gpu
