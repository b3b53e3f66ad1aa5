/*
 * Drives OpenGL through an interface of shader stages, views and state objects. The setters only
 * record what is wanted; draw and dispatch turn that record into GL calls, so setters may come in
 * any order before them. What has already been sent to GL is remembered in applied_, which holds
 * only while the shared core's stateEpoch stays the same. GL work runs inside a ContextScope, and
 * operations that change a texture mark it as written. Reading back through a staging texture
 * takes three steps in order: copyResource, map, then unmap before the next copy.
 */
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gpu/ContextScope.h"
#include "platform/gpu/GlCore.h"
#include "platform/gpu/ShaderProgram.h"

namespace Platform::Gpu {

using Platform::Os::kFail;
using Platform::Os::kInvalidArgument;
using Platform::Os::kOk;

namespace {

// Numbers without a case of their own, such as 12 and 13, end up as GL_ONE. The SRC1 factors take
// the pixel shader's second colour output.
GLenum blendFactor(std::uint32_t f)
{
    switch (f) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 14: return GL_CONSTANT_COLOR;
    case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
    case 16: return GL_SRC1_COLOR;
    case 17: return GL_ONE_MINUS_SRC1_COLOR;
    case 18: return GL_SRC1_ALPHA;
    case 19: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return GL_ONE;
    }
}

// An operation of 1, like any number not listed, means plain addition.
GLenum blendOp(std::uint32_t op)
{
    switch (op) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Name 0 stands for no texture, so callers can pass an empty pointer on to a bind call and clear
// the binding.
GLuint textureName(const std::shared_ptr<Texture>& texture)
{
    return texture ? GlAccess::name(*texture) : 0;
}

// Compares the GL internal format, not the format number, so two formats that share one storage
// layout can be copied into each other. A format unknown to formatInfo matches nothing, not even
// itself.
bool sameStorage(const TextureDesc& a, const TextureDesc& b)
{
    const FormatInfo* fa = formatInfo(a.format);
    const FormatInfo* fb = formatInfo(b.format);
    return fa && fb && fa->internal == fb->internal && a.sampleCount == b.sampleCount;
}

}  // namespace

Context::Context(std::shared_ptr<GlCore> core) : core_(std::move(core)) {}

Context::~Context()
{
    // The scope is entered first so that the references clearState drops are released while it is
    // held.
    ContextScope scope(core_);
    clearState();
}

void Context::flush()
{
    ContextScope scope(core_);
    glFlush();
    drawsSinceFlush_ = 0;
}

// Returns the record to its defaults without issuing a GL call; the next draw or dispatch brings
// GL into line.
void Context::clearState()
{
    vertex_ = Stage{};
    pixel_ = Stage{};
    compute_ = Stage{};
    target_.reset();
    viewport_ = Viewport{};
    blend_.reset();
    std::fill(std::begin(blendFactor_), std::end(blendFactor_), 1.0f);
    rasterizer_.reset();
    topology_ = kTopologyTriangleList;
    inputLayout_.reset();
    vertexBuffer_.reset();
    vertexStride_ = 0;
    vertexOffset_ = 0;
    // An all-ones epoch differs from the core's running count, so the next checkEpoch throws the
    // cached state away.
    applied_.epoch = ~0ull;
}

void Context::iaSetInputLayout(const std::shared_ptr<InputLayout>& layout)
{
    inputLayout_ = layout;
}

// Stride and offset are in bytes and are only stored here. draw uses the buffer only when an input
// layout is set, since the layout's vertex array is what the buffer is attached to.
void Context::iaSetVertexBuffer(const std::shared_ptr<VertexBuffer>& buffer, std::uint32_t stride,
                                std::uint32_t offset)
{
    vertexBuffer_ = buffer;
    vertexStride_ = stride;
    vertexOffset_ = offset;
}

// Must run before anything in applied_ is compared. When the epoch has moved, the cache may no
// longer describe what GL holds, so it is reset and state is sent again rather than wrongly
// skipped.
void Context::checkEpoch()
{
    if (applied_.epoch != core_->stateEpoch) {
        applied_ = Applied{};
        applied_.epoch = core_->stateEpoch;
    }
}

// A program made current with glUseProgram would outrank the pipeline; clearing it again on
// every draw makes llvmpipe rebuild its shader state, so it happens once per epoch.
void Context::usePipeline()
{
    if (!applied_.pipelineBound) {
        glUseProgram(0);
        glBindProgramPipeline(core_->pipeline);
        applied_.pipelineBound = true;
    }
}

// The applied argument is a reference to the field of applied_ for this stage, so the cache is
// updated in place. Passing the field of another stage would make a later change of program go
// unnoticed.
void Context::useProgramStage(unsigned stageBit, unsigned program, unsigned& applied)
{
    if (applied != program) {
        glUseProgramStages(core_->pipeline, stageBit, program);
        applied = program;
        ++counters_.programStages;
    }
}

// Replaces the whole set of pixel read-write views, not just the given range. With uavStart 1 and
// uavCount 2, slots 1 and 2 are filled and every other slot is emptied. Entries that would land at
// kUnorderedSlots or beyond are dropped. The uavs array must hold uavCount entries and may be null
// only when the count is 0.
void Context::setRenderTargetsAndUnorderedAccessViews(const std::shared_ptr<RenderTargetView>& target,
                                                      std::uint32_t uavStart, std::uint32_t uavCount,
                                                      const std::shared_ptr<UnorderedAccessView>* uavs)
{
    target_ = target;
    pixel_.uavs.fill(nullptr);
    for (std::uint32_t i = 0; i < uavCount && uavStart + i < kUnorderedSlots; ++i) {
        pixel_.uavs[uavStart + i] = uavs[i];
    }
}

// A count of 0 still empties the pixel stage's read-write slots, so views set earlier have to be
// set again after this call.
void Context::setRenderTarget(const std::shared_ptr<RenderTargetView>& target)
{
    setRenderTargetsAndUnorderedAccessViews(target, 0, 0, nullptr);
}

void Context::setViewport(const Viewport& viewport)
{
    viewport_ = viewport;
}

void Context::vsSetShader(const std::shared_ptr<ShaderObject>& shader) { vertex_.shader = shader; }
void Context::psSetShader(const std::shared_ptr<ShaderObject>& shader) { pixel_.shader = shader; }
void Context::csSetShader(const std::shared_ptr<ShaderObject>& shader) { compute_.shader = shader; }

// Like the other slot setters below, ignores a slot outside the table; a null view empties the
// slot.
void Context::vsSetShaderResource(std::uint32_t slot, const std::shared_ptr<ShaderResourceView>& view)
{
    if (slot < kTextureSlots) {
        vertex_.textures[slot] = view;
    }
}

void Context::psSetShaderResource(std::uint32_t slot, const std::shared_ptr<ShaderResourceView>& view)
{
    if (slot < kTextureSlots) {
        pixel_.textures[slot] = view;
    }
}

void Context::csSetShaderResource(std::uint32_t slot, const std::shared_ptr<ShaderResourceView>& view)
{
    if (slot < kTextureSlots) {
        compute_.textures[slot] = view;
    }
}

void Context::psSetSampler(std::uint32_t slot, const std::shared_ptr<SamplerState>& sampler)
{
    if (slot < kTextureSlots) {
        pixel_.samplers[slot] = sampler;
    }
}

void Context::csSetSampler(std::uint32_t slot, const std::shared_ptr<SamplerState>& sampler)
{
    if (slot < kTextureSlots) {
        compute_.samplers[slot] = sampler;
    }
}

void Context::vsSetConstantBuffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer)
{
    if (slot < kConstantSlots) {
        vertex_.constants[slot] = buffer;
    }
}

void Context::psSetConstantBuffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer)
{
    if (slot < kConstantSlots) {
        pixel_.constants[slot] = buffer;
    }
}

void Context::csSetConstantBuffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer)
{
    if (slot < kConstantSlots) {
        compute_.constants[slot] = buffer;
    }
}

void Context::csSetUnorderedAccessView(std::uint32_t slot, const std::shared_ptr<UnorderedAccessView>& view)
{
    if (slot < kUnorderedSlots) {
        compute_.uavs[slot] = view;
    }
}

// A null factor means 1 in all four channels, the same value clearState restores.
void Context::setBlendState(const std::shared_ptr<BlendState>& state, const float* factor, std::uint32_t)
{
    blend_ = state;
    for (int i = 0; i < 4; ++i) {
        blendFactor_[i] = factor ? factor[i] : 1.0f;
    }
}

void Context::setRasterizerState(const std::shared_ptr<RasterizerState>& state)
{
    rasterizer_ = state;
}

void Context::setPrimitiveTopology(std::uint32_t topology)
{
    topology_ = topology;
}

// Binds textures, samplers, read-write textures and constants of one stage; returns its program.
unsigned Context::bindStage(Stage& stage)
{
    // The caller must have checked that the stage has a shader. The read-write views are handed
    // over as well, and a null program becomes 0, which draw and dispatch report as kFail.
    GlAccess::Program* program = shaderProgram(*stage.shader, &stage.uavs);
    if (program == nullptr) {
        return 0;
    }
    for (const auto& s : GlAccess::glsl(*stage.shader).samplers) {
        // A sampler array takes consecutive units: textureSlot 3 with count 2 covers units 3 and
        // 4. Units past the texture table are skipped.
        for (std::uint32_t unit = s.textureSlot; unit < s.textureSlot + s.count && unit < kTextureSlots; ++unit) {
            const auto& view = stage.textures[unit];
            // An empty slot reads (0, 0, 0, 0), as a null view does.
            glBindTextureUnit(unit, view ? textureName(view->texture()) : core_->zeroTexture);
            // Loads ignore the sampler: one on a unit that the shader also samples must not unbind it.
            if (s.samplerSlot < 0) {
                continue;
            }
            // The shader numbers textures and samplers separately, while GL attaches a sampler to
            // a texture unit. A texture in slot 2 read through sampler slot 0 therefore gets
            // samplers[0] bound on unit 2, and all elements of an array share one sampler.
            const auto& sampler = stage.samplers[static_cast<std::size_t>(s.samplerSlot)];
            // Sampler name 0 makes GL fall back to the sampling parameters stored in the texture
            // itself.
            const unsigned samplerName = sampler ? GlAccess::name(*sampler) : 0;
            if (applied_.samplers[unit] != samplerName) {
                glBindSampler(unit, samplerName);
                applied_.samplers[unit] = samplerName;
                ++counters_.samplerBinds;
            }
        }
    }
    // Image units are bound on each call and not cached, unlike samplers and programs.
    for (std::uint32_t slot : GlAccess::glsl(*stage.shader).imageSlots) {
        const auto& view = slot < kUnorderedSlots ? stage.uavs[slot] : nullptr;
        if (view) {
            const FormatInfo* info = formatInfo(view->texture()->desc().format);
            glBindImageTexture(slot, textureName(view->texture()), 0, GL_FALSE, 0, GL_READ_WRITE, info->internal);
        } else {
            // Unbinds the unit so that an image from an earlier draw cannot be reached. GL checks
            // the format argument even for texture 0, so a valid one is still passed.
            glBindImageTexture(slot, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA16F);
        }
    }
    // setConstants returns a count, which is added to the upload statistics.
    counters_.uniformUploads += setConstants(*stage.shader, *program, stage.constants);
    return program->name;
}

// Which images a shader really stored to is not known here, so each bound image slot the shader
// declares counts as written. Call it after the draw or dispatch.
void Context::markImagesWritten(Stage& stage)
{
    for (std::uint32_t slot : GlAccess::glsl(*stage.shader).imageSlots) {
        if (slot < kUnorderedSlots && stage.uavs[slot]) {
            GlAccess::written(*stage.uavs[slot]->texture());
        }
    }
}

HResult Context::draw(std::uint32_t vertexCount, std::uint32_t startVertex)
{
    // Both stages are needed, because bindStage dereferences the shader without a check of its
    // own.
    if (!vertex_.shader || !pixel_.shader) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    std::uint32_t targetFormat = 0;
    checkEpoch();
    // Without a target the draw goes to a framebuffer that has no attachments, which suits pixel
    // shaders that only write to images.
    GLuint framebuffer = core_->emptyFramebuffer;
    if (target_) {
        framebuffer = GlAccess::framebuffer(*target_->texture());
        targetFormat = target_->texture()->desc().format;
    } else {
        // A framebuffer without attachments takes its raster size from these defaults. The
        // viewport size is cut to whole pixels and kept at 1 or more: a width of 0.5 would become
        // 0, which leaves no area to rasterize, so 1 is used.
        glNamedFramebufferParameteri(core_->emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_WIDTH,
                                     std::max(1, static_cast<int>(viewport_.width)));
        glNamedFramebufferParameteri(core_->emptyFramebuffer, GL_FRAMEBUFFER_DEFAULT_HEIGHT,
                                     std::max(1, static_cast<int>(viewport_.height)));
        // Its size changes from draw to draw: bound afresh each time, released after.
        applied_.drawFramebuffer = kUnknown;
    }
    // llvmpipe revalidates its whole framebuffer state after any rebinding, even back to the
    // same one: the target stays bound between draws and is bound again only when it changes.
    if (applied_.drawFramebuffer != framebuffer) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        applied_.drawFramebuffer = framebuffer;
        ++counters_.framebufferBinds;
    }
    // Viewport and depth range are sent on every draw and have no entry in applied_.
    glViewportIndexedf(0, viewport_.x, viewport_.y, viewport_.width, viewport_.height);
    glDepthRangeIndexed(0, viewport_.minDepth, viewport_.maxDepth);

    // Both stages are bound before either result is tested; a 0 from one of them ends the call
    // before anything is drawn.
    const unsigned vs = bindStage(vertex_);
    const unsigned ps = bindStage(pixel_);
    if (vs == 0 || ps == 0) {
        return kFail;
    }
    usePipeline();
    useProgramStage(GL_VERTEX_SHADER_BIT, vs, applied_.vertexProgram);
    useProgramStage(GL_FRAGMENT_SHADER_BIT, ps, applied_.pixelProgram);

    // With no blend state set, a default description is used, so the code below needs no separate
    // path for that case.
    const BlendDesc blend = blend_ ? blend_->desc() : BlendDesc{};
    // The constant factor is part of the comparison because it can change while the blend state
    // stays the same. memcmp compares its bits, so 0.0 and -0.0 count as different, which costs
    // only a repeated call.
    if (!applied_.blendKnown || !(applied_.blend == blend)
        || std::memcmp(applied_.blendFactor, blendFactor_, sizeof blendFactor_) != 0) {
        if (blend.enable) {
            glEnablei(GL_BLEND, 0);
            glBlendFuncSeparatei(0, blendFactor(blend.srcBlend), blendFactor(blend.destBlend),
                                 blendFactor(blend.srcBlendAlpha), blendFactor(blend.destBlendAlpha));
            glBlendEquationSeparatei(0, blendOp(blend.blendOp), blendOp(blend.blendOpAlpha));
        } else {
            glDisablei(GL_BLEND, 0);
        }
        // Sent even when blending is off, so that the cached factor matches GL once blending is
        // turned on.
        glBlendColor(blendFactor_[0], blendFactor_[1], blendFactor_[2], blendFactor_[3]);
        applied_.blendKnown = true;
        applied_.blend = blend;
        std::memcpy(applied_.blendFactor, blendFactor_, sizeof blendFactor_);
        ++counters_.blendStates;
    }
    // An alpha-only target keeps its colour channels untouched, so blending acts on alpha alone.
    const bool alphaOnly = targetFormat == kFormatA8Unorm;
    // Bits 1, 2, 4 and 8 of the write mask stand for red, green, blue and alpha. A mask of 15 on
    // an alpha-only target gives false, false, false, true. The mask is sent on every draw because
    // the clears and resolveSubresource open all channels and do not put it back.
    glColorMaski(0, !alphaOnly && (blend.writeMask & 1), !alphaOnly && (blend.writeMask & 2),
                 !alphaOnly && (blend.writeMask & 4), (blend.writeMask & 8) != 0);

    const RasterizerDesc raster = rasterizer_ ? rasterizer_->desc() : RasterizerDesc{};
    if (!applied_.rasterizerKnown || !(applied_.rasterizer == raster)) {
        // Mode 1 culls nothing, 2 culls front faces, and any other value culls back faces.
        if (raster.cullMode == 1) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(raster.cullMode == 2 ? GL_FRONT : GL_BACK);
        }
        // Clockwise triangles are the front faces unless the state says otherwise.
        glFrontFace(raster.frontCounterClockwise ? GL_CCW : GL_CW);
        glPolygonMode(GL_FRONT_AND_BACK, raster.fillMode == 2 ? GL_LINE : GL_FILL);
        glDisable(GL_DEPTH_CLAMP);
        glDisable(GL_DEPTH_TEST);
        applied_.rasterizerKnown = true;
        applied_.rasterizer = raster;
        ++counters_.rasterizerStates;
    }
    // Kept outside the cached block, so it holds for each draw whatever the rasterizer state is.
    glDisable(GL_SCISSOR_TEST);

    // Without an input layout the core's own vertex array is bound, since the core profile refuses
    // to draw with none. The vertex shader then has to work from the vertex index.
    const unsigned vertexArray = inputLayout_ ? GlAccess::name(*inputLayout_) : core_->vertexArray;
    if (applied_.vertexArray != vertexArray) {
        glBindVertexArray(vertexArray);
        applied_.vertexArray = vertexArray;
        applied_.vertexBuffer = kUnknown;  // each vertex array keeps its own
        ++counters_.vertexInputs;
    }
    if (inputLayout_) {
        const unsigned buffer = vertexBuffer_ ? GlAccess::name(*vertexBuffer_) : 0;
        // Buffer, stride and offset are sent by one GL call, so a change in any of them sends all
        // three again.
        if (applied_.vertexBuffer != buffer || applied_.vertexStride != vertexStride_
            || applied_.vertexOffset != vertexOffset_) {
            // Attaches to binding point 0 of the vertex array; a missing buffer gives name 0,
            // which detaches the one before.
            glVertexArrayVertexBuffer(vertexArray, 0, buffer, vertexOffset_, static_cast<GLsizei>(vertexStride_));
            applied_.vertexBuffer = buffer;
            applied_.vertexStride = vertexStride_;
            applied_.vertexOffset = vertexOffset_;
            ++counters_.vertexInputs;
        }
    }
    // Any topology other than the strip is drawn as a plain triangle list.
    glDrawArrays(topology_ == kTopologyTriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES,
                 static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
    ++counters_.draws;
    // llvmpipe keeps every draw's state in its scene until a flush: a long run of small
    // passes under one scope grows the scene and costs more per draw than flushing.
    if (++drawsSinceFlush_ >= kDrawsPerFlush) {
        // flush enters a ContextScope inside the one held here, and sets drawsSinceFlush_ back to
        // 0 so that counting starts over.
        flush();
    }
    if (target_) {
        GlAccess::written(*target_->texture());
    }
    const bool images = !GlAccess::glsl(*pixel_.shader).imageSlots.empty()
                        || !GlAccess::glsl(*vertex_.shader).imageSlots.empty();
    if (images) {
        // Image stores are not ordered with later commands by themselves. The barrier makes them
        // visible to the texture reads, copies and draws that follow.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        markImagesWritten(vertex_);
        markImagesWritten(pixel_);
    }
    if (!target_) {
        // Releases the empty framebuffer and records 0, so the cache still tells the truth and the
        // next draw binds its own.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        applied_.drawFramebuffer = 0;
    }
    return hresultFromGl(glGetError());
}

// Follows the same order as draw: check the epoch, bind resources, attach the program, then run.
// It touches no framebuffer, blend or vertex state.
HResult Context::dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    if (!compute_.shader) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    checkEpoch();
    const unsigned cs = bindStage(compute_);
    if (cs == 0) {
        return kFail;
    }
    usePipeline();
    useProgramStage(GL_COMPUTE_SHADER_BIT, cs, applied_.computeProgram);
    glDispatchCompute(x, y, z);
    // Needed before later commands read what the compute shader stored; issued even when the
    // shader declares no images.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    markImagesWritten(compute_);
    return hresultFromGl(glGetError());
}

// Changes only the copy in main memory and issues no GL call. The new version number lets a reader
// of the buffer notice that its contents differ. The data must be at least as long as the buffer,
// as the full size is copied.
void Context::updateSubresource(const std::shared_ptr<Buffer>& buffer, const void* data)
{
    if (buffer && data) {
        auto& bytes = GlAccess::bytes(*buffer);
        std::memcpy(bytes.data(), data, bytes.size());
        ++GlAccess::version(*buffer);
    }
}

// Replaces the contents from offset 0 over the buffer's full size, so data must cover all of it.
void Context::updateSubresource(const std::shared_ptr<VertexBuffer>& buffer, const void* data)
{
    if (buffer && data) {
        ContextScope scope(core_);
        glNamedBufferSubData(GlAccess::name(*buffer), 0, GlAccess::size(*buffer), data);
    }
}

// Here data points to the first texel of the box, not of the texture: with a box starting at (10,
// 5), the first source byte goes to texel (10, 5). A null box means the whole texture.
HResult Context::updateSubresource(const std::shared_ptr<Texture>& texture, const Box* box, const void* data,
                                   std::uint32_t rowPitch)
{
    if (!texture || data == nullptr || texture->desc().sampleCount != 1
        || texture->desc().format == kFormatG8R8G8B8Unorm) {
        return kInvalidArgument;
    }
    const auto& d = texture->desc();
    const FormatInfo* info = formatInfo(d.format);
    Box b = box ? *box : Box{0, 0, 0, d.width, d.height, 1};
    // Only the right and bottom edges are cut. Left and top stay as given, so the source pointer
    // still matches the first texel written.
    b.right = std::min(b.right, d.width);
    b.bottom = std::min(b.bottom, d.height);
    // A box that is empty, or lies wholly past the edge, counts as success and leaves the texture
    // alone.
    if (b.left >= b.right || b.top >= b.bottom) {
        return kOk;
    }
    const std::uint32_t width = b.right - b.left;
    const std::uint32_t height = b.bottom - b.top;
    // The pitch is checked against the width after cutting, in bytes per texel as the caller
    // stores them.
    if (rowPitch < width * info->cpuBytes) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    // Rows are described by the row length alone; GL's default alignment of 4 would add padding to
    // narrow rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> expanded;
    if (d.format == kFormatA8Unorm) {
        // Kept as RGBA with the alpha in the last byte.
        expanded.assign(static_cast<std::size_t>(width) * height * 4, 0);
        const auto* rows = static_cast<const std::uint8_t*>(data);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // With width 2 and rowPitch 4, the texel at (1, 1) is read from byte 5 and stored
                // in byte (1 * 2 + 1) * 4 + 3 = 15.
                expanded[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = rows[std::size_t(y) * rowPitch + x];
            }
        }
        // From here on the expanded copy is the source, with tightly packed rows; the vector has
        // to live until the upload below has read it.
        data = expanded.data();
        rowPitch = width * 4;
    }
    // GL states the row length in texels, so it can only express a pitch that divides evenly. With
    // 4-byte texels a pitch of 260 becomes 65 texels, while 258 takes the row-by-row path.
    if (rowPitch % info->texelBytes == 0) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / info->texelBytes));
        glTextureSubImage2D(textureName(texture), 0, static_cast<GLint>(b.left), static_cast<GLint>(b.top),
                            static_cast<GLsizei>(width), static_cast<GLsizei>(height), info->transferFormat,
                            info->transferType, data);
        // The row length is context state; left set, it would skew the single-row uploads and any
        // later one that expects 0.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
        for (std::uint32_t y = 0; y < height; ++y) {
            // Each row is its own upload, with the source address stepped by the pitch in bytes,
            // so any pitch works.
            glTextureSubImage2D(textureName(texture), 0, static_cast<GLint>(b.left), static_cast<GLint>(b.top + y),
                                static_cast<GLsizei>(width), 1, info->transferFormat, info->transferType,
                                static_cast<const std::uint8_t*>(data) + std::size_t(y) * rowPitch);
        }
    }
    GlAccess::written(*texture);
    return hresultFromGl(glGetError());
}

void Context::clearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4])
{
    if (!view) {
        return;
    }
    ContextScope scope(core_);
    // The colour mask and the scissor both limit a framebuffer clear, so they are opened first.
    // draw sets both again for itself.
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearNamedFramebufferfv(GlAccess::framebuffer(*view->texture()), GL_COLOR, 0, color);
    GlAccess::written(*view->texture());
}

void Context::clearView(const std::shared_ptr<RenderTargetView>& view, const float color[4], const Rect& rect)
{
    if (!view || rect.left >= rect.right || rect.top >= rect.bottom) {
        return;
    }
    ContextScope scope(core_);
    const auto& desc = view->texture()->desc();
    // Cuts the rectangle to the texture: on a width of 16, -5 to 20 becomes 0 to 16.
    const int left = std::clamp(rect.left, 0, static_cast<int>(desc.width));
    const int right = std::clamp(rect.right, 0, static_cast<int>(desc.width));
    const int top = std::clamp(rect.top, 0, static_cast<int>(desc.height));
    const int bottom = std::clamp(rect.bottom, 0, static_cast<int>(desc.height));
    // A rectangle wholly outside collapses here; on a width of 16, 20 to 30 becomes 16 to 16.
    if (left >= right || top >= bottom) {
        return;
    }
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Window row 0 is the top row under the context's clip control.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box is what confines the clear to the rectangle. It takes a width and height,
    // not the right and bottom edges.
    glScissorIndexed(0, left, top, right - left, bottom - top);
    glClearNamedFramebufferfv(GlAccess::framebuffer(*view->texture()), GL_COLOR, 0, color);
    // Turned off again so that the rectangle does not cut later clears or blits.
    glDisable(GL_SCISSOR_TEST);
    GlAccess::written(*view->texture());
}

void Context::clearUnorderedAccessViewFloat(const std::shared_ptr<UnorderedAccessView>& view, const float values[4])
{
    if (!view) {
        return;
    }
    ContextScope scope(core_);
    // Clears the texture directly, without a framebuffer, so the colour mask and scissor play no
    // part.
    glClearTexImage(textureName(view->texture()), 0, GL_RGBA, GL_FLOAT, values);
    GlAccess::written(*view->texture());
}

HResult Context::copyResource(const std::shared_ptr<Texture>& destination, const std::shared_ptr<Texture>& source)
{
    if (!destination || !source) {
        return kInvalidArgument;
    }
    const auto& d = destination->desc();
    const auto& s = source->desc();
    // Sizes must match exactly, while the format numbers may differ as long as the storage is the
    // same; the texels are copied without conversion.
    if (d.width != s.width || d.height != s.height || !sameStorage(d, s)) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    // The texture target is asked of each texture, because GL needs the real one. The final 1 is
    // the depth of the copied region.
    glCopyImageSubData(textureName(source), GlAccess::target(*source), 0, 0, 0, 0, textureName(destination),
                       GlAccess::target(*destination), 0, 0, 0, 0, static_cast<GLsizei>(s.width),
                       static_cast<GLsizei>(s.height), 1);
    GlAccess::written(*destination);
    return hresultFromGl(glGetError());
}

// Starts a copy into the staging texture's buffer, which map then makes readable. The formats must
// be equal, not merely share storage, and a mapped destination is refused because GL may not write
// to a mapped buffer.
HResult Context::copyResource(const std::shared_ptr<StagingTexture>& destination,
                              const std::shared_ptr<Texture>& source)
{
    if (!destination || !source) {
        return kInvalidArgument;
    }
    const auto& d = destination->desc();
    const auto& s = source->desc();
    if (d.width != s.width || d.height != s.height || d.format != s.format || s.sampleCount != 1
        || GlAccess::mapped(*destination)) {
        return kInvalidArgument;
    }
    const FormatInfo* info = formatInfo(s.format);
    ContextScope scope(core_);
    // While a pack buffer is bound, the null pointer passed to glGetTextureImage means offset 0 in
    // that buffer, not a memory address.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GlAccess::buffer(*destination));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows are written without gaps, which is the layout that packedPitch describes and map relies
    // on.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTextureImage(textureName(source), 0, info->transferFormat, info->transferType,
                      static_cast<GLsizei>(GlAccess::packedPitch(*destination) * d.height), nullptr);
    // Left bound, it would make later reads into memory treat their pointer as an offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return hresultFromGl(glGetError());
}

// Reads straight into the caller's memory, without a staging texture, for formats whose texels
// look the same on both sides.
HResult Context::readTexture(const std::shared_ptr<Texture>& source, void* data, std::uint32_t rowPitch,
                             std::size_t size)
{
    if (!source || data == nullptr) {
        return kInvalidArgument;
    }
    const auto& s = source->desc();
    const FormatInfo* info = formatInfo(s.format);
    // The pitch must be a whole number of texels and cover the width, and size must hold all rows.
    // For a 4-byte format 100 texels wide, 400 and 512 pass, 510 does not divide evenly, and 396
    // is too short.
    if (info == nullptr || directReadPitch(s.format, s.width) == 0 || s.sampleCount != 1 || rowPitch % info->texelBytes != 0
        || rowPitch / info->texelBytes < s.width || std::size_t(rowPitch) * s.height > size) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(rowPitch / info->texelBytes));
    // GL takes the buffer size as a signed 32-bit number, so a larger size is capped instead of
    // turning negative.
    glGetTextureImage(textureName(source), 0, info->transferFormat, info->transferType,
                      static_cast<GLsizei>(std::min<std::size_t>(size, std::size_t(INT32_MAX))), data);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return hresultFromGl(glGetError());
}

// Copies a box of the source to (x, y) of the destination, cutting it to fit both textures. A null
// box means the whole source.
HResult Context::copySubresourceRegion(const std::shared_ptr<Texture>& destination, std::uint32_t x,
                                       std::uint32_t y, const std::shared_ptr<Texture>& source, const Box* box)
{
    if (!destination || !source || !sameStorage(destination->desc(), source->desc())) {
        return kInvalidArgument;
    }
    const auto& s = source->desc();
    const auto& d = destination->desc();
    Box b = box ? *box : Box{0, 0, 0, s.width, s.height, 1};
    b.right = std::min(b.right, s.width);
    b.bottom = std::min(b.bottom, s.height);
    // Tested before the subtractions below, which are unsigned and would wrap round if x or y lay
    // past the destination's edge.
    if (b.left >= b.right || b.top >= b.bottom || x >= d.width || y >= d.height) {
        return kOk;
    }
    // A box 64 wide placed at x = 100 in a destination 128 wide is cut to 28 columns.
    const std::uint32_t width = std::min(b.right - b.left, d.width - x);
    const std::uint32_t height = std::min(b.bottom - b.top, d.height - y);
    ContextScope scope(core_);
    glCopyImageSubData(textureName(source), GlAccess::target(*source), 0, static_cast<GLint>(b.left),
                       static_cast<GLint>(b.top), 0, textureName(destination), GlAccess::target(*destination), 0,
                       static_cast<GLint>(x), static_cast<GLint>(y), 0, static_cast<GLsizei>(width),
                       static_cast<GLsizei>(height), 1);
    GlAccess::written(*destination);
    return hresultFromGl(glGetError());
}

HResult Context::resolveSubresource(const std::shared_ptr<Texture>& destination,
                                    const std::shared_ptr<Texture>& source, std::uint32_t format)
{
    if (!destination || !source) {
        return kInvalidArgument;
    }
    const auto& s = source->desc();
    const auto& d = destination->desc();
    // The destination must have one sample and exactly the requested format. The source needs only
    // the same internal format, so its format number may differ.
    if (s.width != d.width || s.height != d.height || d.sampleCount != 1 || format != d.format
        || !formatInfo(format) || formatInfo(s.format)->internal != formatInfo(d.format)->internal) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    GLuint framebuffers[2] = {0, 0};
    // Temporary framebuffers serve for this one blit and are deleted below, which leaves the
    // textures themselves in place.
    glCreateFramebuffers(2, framebuffers);
    glNamedFramebufferTexture(framebuffers[0], GL_COLOR_ATTACHMENT0, textureName(source), 0);
    glNamedFramebufferTexture(framebuffers[1], GL_COLOR_ATTACHMENT0, textureName(destination), 0);
    // A scissor rectangle would cut the blit.
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const auto w = static_cast<GLint>(s.width);
    const auto h = static_cast<GLint>(s.height);
    // Source and destination rectangles are equal because GL cannot scale while it merges samples.
    glBlitNamedFramebuffer(framebuffers[0], framebuffers[1], 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    glDeleteFramebuffers(2, framebuffers);
    GlAccess::written(*destination);
    return hresultFromGl(glGetError());
}

// The result is cleared first, so a failed call leaves a null pointer and zero pitches. Mapping a
// texture twice without unmap is refused.
HResult Context::map(const std::shared_ptr<StagingTexture>& staging, MappedSubresource& mapped)
{
    mapped = MappedSubresource{};
    if (!staging || GlAccess::mapped(*staging)) {
        return kInvalidArgument;
    }
    ContextScope scope(core_);
    const auto& desc = staging->desc();
    const std::size_t size = static_cast<std::size_t>(GlAccess::packedPitch(*staging)) * desc.height;
    // GL waits here until a copy still being written to this buffer has finished.
    void* data = glMapNamedBufferRange(GlAccess::buffer(*staging), 0, static_cast<GLsizeiptr>(size), GL_MAP_READ_BIT);
    if (data == nullptr) {
        return hresultFromGl(glGetError());
    }
    GlAccess::mapped(*staging) = true;
    if (desc.format == kFormatA8Unorm) {
        // Kept as RGBA: hand out the alpha bytes only.
        auto& alpha = GlAccess::alphaOnly(*staging);
        alpha.resize(static_cast<std::size_t>(desc.width) * desc.height);
        const auto* rgba = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < alpha.size(); ++i) {
            // The alpha is the last of four bytes, so texel 2 comes from byte 11.
            alpha[i] = rgba[i * 4 + 3];
        }
        // The pointer handed out now leads into the staging texture's own vector, so the caller
        // must not free it. The GL buffer stays mapped until unmap all the same.
        data = alpha.data();
    }
    mapped.data = data;
    mapped.rowPitch = staging->rowPitch();
    mapped.depthPitch = staging->rowPitch() * desc.height;
    return kOk;
}

// Harmless for a texture that is not mapped. Pointers obtained from map must not be used
// afterwards; the cleared flag lets copyResource and map accept the texture again.
void Context::unmap(const std::shared_ptr<StagingTexture>& staging)
{
    if (!staging || !GlAccess::mapped(*staging)) {
        return;
    }
    ContextScope scope(core_);
    glUnmapNamedBuffer(GlAccess::buffer(*staging));
    GlAccess::mapped(*staging) = false;
}

// Gives the bytes in one tightly packed row, or 0 when the format cannot be read without
// conversion; readTexture refuses a format on that 0. The texel size must be the same in GL and in
// the caller's memory, which rules out alpha-only data kept as RGBA. A 4-byte format 100 texels
// wide gives 400.
std::uint32_t directReadPitch(std::uint32_t format, std::uint32_t width)
{
    const FormatInfo* info = formatInfo(format);
    if (info == nullptr || info->texelBytes != info->cpuBytes || format == kFormatG8R8G8B8Unorm) {
        return 0;
    }
    return width * info->cpuBytes;
}

}  // namespace Platform::Gpu
