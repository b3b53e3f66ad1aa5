/*
 * Draws object pictures and vertex lists onto frames and buffers, and runs the passes that light,
 * merge and blur a frame seen by a camera. drawObject fills the frame together with its depth,
 * translucency and normal buffers and the shadow maps; applyLighting, resolveTransparency and
 * applyDepthOfField then work from those. Constants pass through staging data that belongs to the
 * shared shader set, so each draw writes its values and uploads them before drawing. Bindings are
 * shared as well, which is why draws hold a ContextScope and release textures and targets when
 * done.
 */
#include "effect/object/OutputShaderEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "effect/object/CameraControl.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/VertexBufferCommon.h"
#include "media/VertexList.h"
#include "media/VertexListQuadPosUvCommon.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextScope.h"
#include "platform/math/Matrix.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace Math = Platform::Math;

namespace {

// The kBlend and kSampler numbers index the state tables and differ from the blend numbers of a
// view: view blend 30, for example, uses state 18. kShadowLight and kAmbientLight are values of a
// light's type.
constexpr std::size_t kBlendOver = 0;
constexpr std::size_t kBlendReplace = 4;
constexpr std::size_t kBlendAdd = 18;
constexpr std::size_t kMaxShadowLights = 8;
constexpr std::int32_t kShadowLight = 2;
constexpr std::int32_t kAmbientLight = 0;
constexpr std::size_t kBlendMultiply = 11;
constexpr std::size_t kSamplerWhiteBorder = 7;
constexpr std::size_t kSamplerClamp = 1;

// The matrices here multiply row vectors from the left, with the translation in the fourth row;
// the shader constants receive them transposed.
void storeTransposed(float out[4][4], const Math::Matrix& m)
{
    const Math::Matrix t = Math::transpose(m);
    std::memcpy(out, t.m, sizeof(float) * 16);
}

// The blends that read the destination alpha only make sense against pictures.
std::int32_t frameBlend(std::int32_t blend)
{
    // 19 passes unchanged, while 20 and -1 both become 0, the normal drawing.
    return blend >= 20 || blend < 0 ? 0 : blend;
}

const std::shared_ptr<Platform::Gpu::ShaderResourceView>& viewOf(Media::ResourceBuffer& buffer)
{
    // The view is made at first use and kept in the buffer. The reference returned is to the
    // buffer's own member, so it must not outlive the buffer.
    if (!buffer.shaderResourceView) {
        buffer.createShaderResourceView();
    }
    return buffer.shaderResourceView;
}

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& unorderedOf(Media::ResourceBuffer& buffer)
{
    if (!buffer.unorderedAccessView) {
        buffer.createUnorderedAccessView();
    }
    return buffer.unorderedAccessView;
}

// Where the picture's top-left texel lands when the matrix puts the picture onto the target texel
// for texel, moved by whole pixels alone: the drawing is then the picture itself at that place, as
// its filtered samples fall on texel centres.
std::optional<std::array<std::int32_t, 2>> texelForTexel(const Math::Matrix& matrix, const Media::ResourceBuffer& source,
                                                         const Media::ResourceBuffer& target)
{
    // Far below what moves a sample by a visible amount; corners off by more are drawn as before.
    constexpr double kSnap = 1e-3;
    const double w = source.width;
    const double h = source.height;
    const double corners[4][2] = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
    std::array<std::int32_t, 2> at{};
    for (int i = 0; i < 4; ++i) {
        // The quad is centred on the origin, so texel corners are shifted by half the size before
        // the matrix applies.
        const double x = corners[i][0] - w * 0.5;
        const double y = corners[i][1] - h * 0.5;
        const auto& m = matrix.m;
        const double cx = x * m[0][0] + y * m[1][0] + m[3][0];
        const double cy = x * m[0][1] + y * m[1][1] + m[3][1];
        const double cz = x * m[0][2] + y * m[1][2] + m[3][2];
        const double cw = x * m[0][3] + y * m[1][3] + m[3][3];
        // A corner behind the eye or outside the depth range would be clipped in the real drawing,
        // which a plain copy would not reproduce. The negated tests also turn away NaN.
        if (!(cw > 0.0) || !(cz >= 0.0 && cz <= cw)) {
            return std::nullopt;
        }
        // Clip coordinates become target pixels, and taking off the texel's own position leaves
        // the shift. A picture 100 wide in the middle of a target 300 wide gives 100 - 0 at its
        // left corners and 200 - 100 at its right ones, so 100 at each.
        const double px = (cx / cw + 1.0) * 0.5 * target.width - corners[i][0];
        const double py = (1.0 - cy / cw) * 0.5 * target.height - corners[i][1];
        if (i == 0) {
            // The bound keeps the rounded values within 32 bits and refuses NaN.
            if (!(std::fabs(px) < 1e9 && std::fabs(py) < 1e9)) {
                return std::nullopt;
            }
            at = {static_cast<std::int32_t>(std::lround(px)), static_cast<std::int32_t>(std::lround(py))};
        }
        // The first corner sets the shift and each corner must agree with it. A picture 101 wide
        // centred in 300 starts at 99.5, which rounds to 100 and is off by 0.5, so it is refused;
        // a scaled or turned picture fails because its corners shift differently.
        if (std::fabs(px - at[0]) > kSnap || std::fabs(py - at[1]) > kSnap) {
            return std::nullopt;
        }
    }
    return at;
}

// The frame as the pixel shaders read it; multisampled frames are resolved.
std::unique_ptr<Media::ResourceBuffer> destinationCopy(Media::RenderBuffer& frame, const Media::Direct3DService& d3d)
{
    return frame.copyToResourceBuffer(frame.format == d3d.pixelFormat);
}

// The map's 5 x 5 filter of the lighting, made once for the frame's two lighting passes: the
// filtered depth and square, two texels larger on each side, for one bilinear read a pixel where
// the map took 25.
std::unique_ptr<Media::ResourceBuffer> filteredShadow(Media::ResourceBuffer& map)
{
    auto& set = *Resource::ShaderResources::get().set;
    const auto replace = Resource::ShaderResources::get().blendStates.state(kBlendReplace);
    // The filter is split into a pass across and a pass down, each widening the map along its own
    // axis: 1024 × 1024 becomes 1028 × 1024, then 1028 × 1028. Both passes write with the replace
    // state, so what the new buffers contained does not matter.
    Media::ResourceBuffer across(map.width + 4, map.height, Platform::Gpu::kFormatRg32Float,
                                 Media::ResourceBuffer::Overwritten{});
    set.shadowMomentsXShader.draw(across, map, replace);
    auto both = std::make_unique<Media::ResourceBuffer>(map.width + 4, map.height + 4, Platform::Gpu::kFormatRg32Float,
                                                        Media::ResourceBuffer::Overwritten{});
    set.shadowMomentsYShader.draw(*both, across, replace);
    return both;
}

// For a quad drawn in blend mode 0 by set 0, the plain shader's form that takes its fixed samples
// where the placement allows: the general one runs its footprint loop and blend formulas at every
// pixel on the software renderer.
void bindFixedSampling(Media::Direct3DService& d3d, const Resource::ShaderSet& set, const float (&m)[4][4],
                       const Media::ResourceBuffer& source, std::uint32_t targetWidth, std::uint32_t targetHeight)
{
    // Call this after useShaderSet0 and before the draw, as it replaces the pixel shader bound
    // there. A source in another format, or a placement that needs the general sampling, keeps the
    // shader that is already bound. The matrix is wanted as it is, not transposed.
    if (source.format != d3d.pixelFormat) {
        return;
    }
    switch (Resource::plainSampling(m, source.width, source.height, targetWidth, targetHeight)) {
    case Resource::PlainSampling::One: d3d.bindPixelShader(set.uvSinglePixelShader.shader); break;
    case Resource::PlainSampling::TwoByTwo: d3d.bindPixelShader(set.uvQuarterPixelShader.shader); break;
    case Resource::PlainSampling::General: break;
    }
}

// A light record as the shadow views take it: the map looks from one unit towards the light.
Render::LightView lightViewOf(const Media::RenderBuffer::Light& entry)
{
    Render::LightView light;
    light.offset = {entry.pos[0], entry.pos[1], entry.pos[2], 0.0f};
    light.extent = entry.range;
    light.depth = entry.depth;
    return light;
}

}  // namespace

// The lighting shader reads this block by byte offset. The per-light arrays end at 896, the light
// count takes 4 bytes and the three ambient floats run from 900 to 912, a multiple of 16 as
// Direct3D asks of constant buffers. A change to the structure needs the same change in the
// shader.
static_assert(sizeof(OutputShaderEffect::LightingConstant) == 912);
static_assert(offsetof(OutputShaderEffect::LightingConstant, lightNum) == 896);
static_assert(offsetof(OutputShaderEffect::LightingConstant, ambient) == 900);

OutputShaderEffect::~OutputShaderEffect() = default;

const System::SelectList& OutputShaderEffect::getBlendList()
{
    // The list offers 0 to 12, but the drawing code accepts more: up to 19 against a frame and up
    // to 30 in drawToResource.
    static const System::SelectList list{
        {0, L"通常"},     {1, L"加算"},     {2, L"減算"},     {3, L"乗算"},     {4, L"スクリーン"},
        {5, L"オーバーレイ"}, {6, L"比較(明)"}, {7, L"比較(暗)"}, {8, L"輝度"},     {9, L"色差"},
        {10, L"陰影"},    {11, L"明暗"},    {12, L"差分"},
    };
    return list;
}

Render::RenderVideoTargetObjectView OutputShaderEffect::getOutputView(Render::RenderVideoTargetObject& context)
{
    return context.getOutputView();
}

Media::Direct3DService& OutputShaderEffect::direct3D()
{
    return Media::Direct3DService::Get();
}

Resource::ShaderResources& OutputShaderEffect::shaders()
{
    return Resource::ShaderResources::get();
}

// The whole block is sent, so a field the caller did not set goes out with the value an earlier
// draw left in it. Both shader stages read it from slot 0.
void OutputShaderEffect::uploadObjectConstants()
{
    auto& d3d = direct3D();
    auto& set = *shaders().set;
    d3d.context->updateSubresource(set.objectConstantBuffer, &set.objectConstantData);
    d3d.context->vsSetConstantBuffer(0, set.objectConstantBuffer);
    d3d.context->psSetConstantBuffer(0, set.objectConstantBuffer);
}

// Sets full opacity and normal blending whatever the view says; drawWeighted relies on this and
// then changes the opacity alone.
void OutputShaderEffect::uploadOpaqueConstants(const Math::Matrix& matrix)
{
    auto& set = *shaders().set;
    storeTransposed(set.objectConstantData.projection, matrix);
    set.objectConstantData.alpha = 1.0f;
    set.objectConstantData.blend = 0;
    uploadObjectConstants();
}

// A sampler chosen by the view wins; otherwise a vertex list of the object's own takes state 1 and
// the shared quad state 0. This binds the normal blend state, so a caller that wants another one
// must bind it afterwards.
void OutputShaderEffect::setDrawStates(const std::shared_ptr<Platform::Gpu::SamplerState>& sampler, bool cull,
                                       bool ownList)
{
    auto& d3d = direct3D();
    auto& states = shaders();
    d3d.bindPixelSampler0(sampler ? sampler : states.samplerStates.state(ownList ? 1 : 0));
    d3d.bindBlendState(states.blendStates.state(kBlendOver), nullptr);
    d3d.bindRasterizerState(states.rasterizerStates.state(cull ? 1 : 0));
}

// The position in the array decides the shader slot. The lit path of drawObject binds the same
// three first and adds the two normal buffers after them, so both lists must keep this order.
void OutputShaderEffect::bindDepthTargets(Media::RenderBuffer& frame)
{
    const std::shared_ptr<Platform::Gpu::UnorderedAccessView> views[3] = {
        unorderedOf(*frame.getDepthBuffer()), unorderedOf(*frame.getTransparentBuffer()),
        unorderedOf(*frame.getTransparentDepthBuffer())};
    direct3D().setRenderTargetAndUnorderedAccessViews(frame, 3, views);
}

// Slots and target are released after the draw because Direct3D does not let a texture be bound
// for reading and writing at once, and the target of this draw may be the source of the next. Slot
// 1 is the destination copy some callers bind. A null source binds nothing to slot 0.
void OutputShaderEffect::drawSource(Media::ResourceBuffer* source, Media::VertexList& list)
{
    auto& context = *direct3D().context;
    if (source != nullptr) {
        context.psSetShaderResource(0, viewOf(*source));
    }
    list.draw();
    context.psSetShaderResource(0, nullptr);
    context.psSetShaderResource(1, nullptr);
    context.setRenderTarget(nullptr);
}

// Sets shaders, constants and vertices only: the render target and the blend and rasterizer states
// are whatever the caller has bound. count is the number of vertices, three for each triangle.
void OutputShaderEffect::drawColoredTriangles(const Math::Matrix& matrix, const Media::XYZ_COL* vertices,
                                              std::uint32_t count)
{
    auto& d3d = direct3D();
    auto& set = *shaders().set;
    Platform::Gpu::ContextScope scope(*d3d.device);
    uploadOpaqueConstants(matrix);
    d3d.bindVertexShader(set.colorPlainVertexShader.shader);
    d3d.context->iaSetInputLayout(set.colorPlainVertexShader.inputLayout);
    d3d.bindPixelShader(set.colorPlainPixelShader.shader);
    Media::VertexBufferCommon triangles(count, Platform::Gpu::kTopologyTriangleList, sizeof(Media::XYZ_COL));
    triangles.create(vertices, count, sizeof(Media::XYZ_COL));
    d3d.drawVertexBuffer(triangles);
    // The vertex buffer is local, so the context must let go of it before it is destroyed.
    d3d.context->iaSetVertexBuffer(nullptr, 0, 0);
}

void OutputShaderEffect::drawObject(Render::RenderVideoTargetObject& context, Media::RenderBuffer& frame,
                                    Media::ResourceBuffer* source)
{
    // A vertex list may be drawn without a picture, but without a list the quad takes its size
    // from the source, so one of the two is needed.
    if (source == nullptr && context.vertexList == nullptr) {
        return;
    }
    const bool underCamera = context.view.camera != nullptr;
    // Lighting needs a camera and at least one light. The three paths below follow from these two
    // flags, and each uses its own shader set and targets.
    const bool lit = underCamera && !frame.lights.empty();
    const Render::RenderVideoTargetObjectView view = getOutputView(context);
    if (!(view.alpha > 0.0f)) {
        return;
    }
    Math::Matrix world = context.getWorldMatrix(view);
    if (underCamera && view.billboard != 0) {
        const Math::Quaternion q = context.view.getBillboardQuaternion(context, view.billboard);
        // The turn towards the camera stands on the left, so it applies about the object's own
        // origin before the world matrix moves the object to its place.
        world = Math::multiply(Math::rotationQuaternion(q), world);
        context.placementChanged = true;
    }
    const Math::Matrix matrix = Math::multiply(world, context.getViewMatrix(view));
    const std::int32_t shaderBlend = frameBlend(view.blend);
    Media::VertexList* list = context.vertexList.get();
    if (list == nullptr) {
        list = Media::VertexListQuadPosUvCommon::getQuad(source->width, source->height);
    }

    auto& d3d = direct3D();
    auto& set = *shaders().set;
    std::unique_ptr<Media::ResourceBuffer> copy;
    {
        Platform::Gpu::ContextScope scope(*d3d.device);
        auto& constant = set.objectConstantData;
        storeTransposed(constant.projection, matrix);
        constant.alpha = view.alpha;
        constant.blend = shaderBlend;
        if (lit) {
            // This one is copied without transposing, so beside the transposed matrices it acts as
            // the inverse transpose, which keeps normals at right angles to their surface under
            // uneven scaling. Stretching x by 2 halves the x part of a normal.
            std::memcpy(constant.normalWorld, Math::inverse(world).m, sizeof constant.normalWorld);
            constant.shine = view.glossiness;
        }
        uploadObjectConstants();
        setDrawStates(view.sampler, view.hideBackFaces, context.vertexList != nullptr);
        if (shaderBlend != 0) {
            // The blend shader needs the colours behind the object but cannot read the target it
            // writes, so it gets a copy taken before the frame is bound. The pointer is declared
            // outside this block to outlive the draw.
            copy = destinationCopy(frame, d3d);
            d3d.context->psSetShaderResource(1, viewOf(*copy));
        }
        if (lit) {
            const std::shared_ptr<Platform::Gpu::UnorderedAccessView> views[5] = {
                unorderedOf(*frame.getDepthBuffer()), unorderedOf(*frame.getTransparentBuffer()),
                unorderedOf(*frame.getTransparentDepthBuffer()), unorderedOf(*frame.getNormalBuffer()),
                unorderedOf(*frame.getNormalTransparentBuffer())};
            d3d.setRenderTargetAndUnorderedAccessViews(frame, 5, views);
            list->useShaderSet2();
            if (source != nullptr) {
                d3d.context->psSetShaderResource(0, viewOf(*source));
            }
            list->drawWithNormal();
            d3d.context->psSetShaderResource(0, nullptr);
            d3d.context->psSetShaderResource(1, nullptr);
            d3d.context->setRenderTarget(nullptr);
        } else if (underCamera) {
            bindDepthTargets(frame);
            list->useShaderSet1();
            drawSource(source, *list);
        } else {
            d3d.setRenderTarget(frame);
            list->useShaderSet0();
            // The fixed-sample shaders fit only the unblended picture on the shared quad; with a
            // blend or a custom vertex list the general shader stays.
            if (shaderBlend == 0 && context.vertexList == nullptr && source != nullptr) {
                bindFixedSampling(d3d, set, matrix.m, *source, frame.width, frame.height);
            }
            drawSource(source, *list);
        }
    }
    // Only objects that cover what lies behind them throw shadows.
    if (lit && view.blend == 0) {
        // The test is on view.blend and not on shaderBlend: an object with blend 20 is drawn on
        // the frame like blend 0 but throws no shadow.
        const std::size_t count = std::min(frame.lights.size(), kMaxShadowLights);
        // Shadow maps share their index with the lights. The list only grows here, and entries for
        // lights of other types may stay null, which applyLighting checks.
        if (frame.shadowBuffers.size() < count) {
            frame.shadowBuffers.resize(count);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (frame.lights[i].type == kShadowLight) {
                drawShadow(frame.lights[i], context, *frame.getShadowBuffer(i), source, *list);
            }
        }
    }
}

void OutputShaderEffect::drawShadow(const Media::RenderBuffer::Light& entry, Render::RenderVideoTargetObject& context,
                                    Media::ResourceBuffer& shadowMap, Media::ResourceBuffer* source,
                                    Media::VertexList& list)
{
    const Render::RenderVideoTargetObjectView view = getOutputView(context);
    const Math::Matrix matrix =
        Math::multiply(context.getWorldMatrix(view), context.getCameraViewMatrix(view, lightViewOf(entry)));

    auto& d3d = direct3D();
    auto& resources = shaders();
    auto& set = *resources.set;
    Platform::Gpu::ContextScope scope(*d3d.device);
    // The light's matrix has its own buffer in vertex slot 1, so the object constants that
    // drawObject bound to slot 0 stay in place.
    storeTransposed(set.lightProjectionData, matrix);
    d3d.context->updateSubresource(set.lightProjectionBuffer, set.lightProjectionData);
    d3d.context->vsSetConstantBuffer(1, set.lightProjectionBuffer);
    d3d.bindPixelSampler0(view.sampler ? view.sampler
                                       : resources.samplerStates.state(context.vertexList != nullptr ? 1 : 0));
    d3d.bindBlendState(resources.blendStates.state(kBlendReplace), nullptr);
    // State 0 does not cull, so back faces throw shadows even when the view hides them.
    d3d.bindRasterizerState(resources.rasterizerStates.state(0));
    list.useShaderSet3();
    if (source != nullptr) {
        d3d.context->psSetShaderResource(0, viewOf(*source));
    }
    // There is no colour target: the pixel shader writes the map through its unordered access
    // view. The viewport therefore has to be given explicitly, in the size of the map.
    d3d.context->setRenderTargetsAndUnorderedAccessViews(nullptr, 0, 1, &unorderedOf(shadowMap));
    d3d.context->setViewport(
        {0.0f, 0.0f, static_cast<float>(shadowMap.width), static_cast<float>(shadowMap.height), 0.0f, 1.0f});
    list.draw();
    d3d.context->psSetShaderResource(0, nullptr);
    d3d.context->setRenderTarget(nullptr);
}

// Runs draw with the first object of the chain standing in for the current one, so that the view
// and matrices are worked out for that object at its own section time. The context goes on being
// used by the caller, so object and time are put back afterwards, also when draw throws. With no
// chain, or when the object is already its first, nothing is exchanged.
template <class Draw>
void OutputShaderEffect::asFirstMember(Render::RenderVideoTargetObject& context, const Draw& draw)
{
    const std::shared_ptr<Edit::Object> saved = context.object;
    const Render::SectionTime savedTime = context.sectionTime;
    if (context.chain && !context.chain->empty() && context.chain->front() != context.object) {
        context.object = context.chain->front();
        context.updateSectionTime();
    }
    try {
        draw();
    } catch (...) {
        context.object = saved;
        context.sectionTime = savedTime;
        throw;
    }
    context.object = saved;
    context.sectionTime = savedTime;
}

void OutputShaderEffect::drawAsFirstMember(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                                           Media::ResourceBuffer& source)
{
    asFirstMember(context, [&] { drawWeighted(context, target, source, 0.0f); });
}

// Adds up weighted pictures: four calls with weight 0.25 on a cleared target give the average of
// the four. The weight should not be 0, which drawWeighted takes as plain drawing.
void OutputShaderEffect::addAsFirstMember(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                                          Media::ResourceBuffer& source, float weight)
{
    asFirstMember(context, [&] { drawWeighted(context, target, source, weight); });
}

// The opacity and blend mode of the view are left out: the source goes in at full opacity with the
// normal blend.
void OutputShaderEffect::drawObjectToBuffer(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                                            Media::ResourceBuffer& source)
{
    drawWeighted(context, target, source, 0.0f);
}

// Weight 0 stands for a plain, opaque drawing over the target, not for adding nothing. Other
// values add the source times the weight.
void OutputShaderEffect::drawWeighted(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& target,
                                      Media::ResourceBuffer& source, float weight)
{
    const Render::RenderVideoTargetObjectView view = getOutputView(context);
    const Math::Matrix matrix = Math::multiply(context.getWorldMatrix(view), context.getViewMatrix(view));
    Media::VertexList* list = context.vertexList.get();
    if (list == nullptr) {
        list = Media::VertexListQuadPosUvCommon::getQuad(source.width, source.height);
    }
    auto& d3d = direct3D();
    Platform::Gpu::ContextScope scope(*d3d.device);
    // The shortcut is for adding the shared quad with the default sampler, as a vertex list or a
    // sampler of the view's own could give other samples than a direct copy.
    if (weight != 0.0f && context.vertexList == nullptr && !view.sampler) {
        if (const auto at = texelForTexel(matrix, source, target)) {
            // The same sum with one unfiltered read a texel, over the picture's own rectangle.
            auto& resources = shaders();
            auto& set = *resources.set;
            std::uint8_t* bytes = set.sharedConstantData;
            // The shader adds the offset to the target pixel to find the source texel, so it is
            // the landing place negated: for a picture landing at (100, 20), pixel (100, 20) plus
            // (-100, -20) reads texel (0, 0).
            const std::int32_t offset[2] = {-(*at)[0], -(*at)[1]};
            // The block is 16 bytes: the weight, two integers of offset and four zero bytes.
            // drawPixelExact fills the same shader's block in this layout.
            std::memcpy(bytes, &weight, 4);
            std::memcpy(bytes + 4, offset, 8);
            std::memset(bytes + 12, 0, 4);
            d3d.context->updateSubresource(set.sharedConstantBuffer, bytes);
            d3d.context->psSetConstantBuffer(0, set.sharedConstantBuffer);
            d3d.setRenderTargetResource(target);
            // The shader covers the whole viewport, so limiting it to the picture's rectangle
            // keeps it from running where there is no source texel. It is set after the target is
            // bound so that it is the one in force.
            d3d.context->setViewport({static_cast<float>((*at)[0]), static_cast<float>((*at)[1]),
                                      static_cast<float>(source.width), static_cast<float>(source.height), 0.0f,
                                      1.0f});
            d3d.context->psSetShaderResource(0, viewOf(source));
            set.alphaOffsetShader.drawRoutine(set.alphaOffsetShader, resources.blendStates.state(kBlendAdd), nullptr);
            d3d.context->psSetShaderResource(0, nullptr);
            d3d.context->setRenderTarget(nullptr);
            return;
        }
    }
    uploadOpaqueConstants(matrix);
    if (weight != 0.0f) {
        // The plain output is the source times the opacity: the weight rides on it.
        shaders().set->objectConstantData.alpha = weight;
        uploadObjectConstants();
    }
    // Passing true selects sampler state 1 even for the shared quad, and back faces are drawn
    // whatever the view says.
    setDrawStates(view.sampler, false, true);
    if (weight != 0.0f) {
        // Must follow setDrawStates, which has just bound the normal blend state.
        d3d.bindBlendState(shaders().blendStates.state(kBlendAdd), nullptr);
    }
    d3d.setRenderTargetResource(target);
    list->useShaderSet0();
    if (context.vertexList == nullptr) {
        bindFixedSampling(d3d, *shaders().set, matrix.m, source, target.width, target.height);
    }
    drawSource(&source, *list);
}

// Draws with a screen matrix made from the target's own size, so neither a camera nor a render
// context is needed. Without a list the quad comes from the source; with neither, nothing is
// drawn.
void OutputShaderEffect::drawToResource(const Render::RenderVideoTargetObjectView& view, Media::ResourceBuffer& target,
                                        Media::ResourceBuffer* source, Media::VertexList* list)
{
    const Math::Matrix matrix =
        Math::multiply(Render::RenderVideoTargetObject::getLocalMatrix(view),
                       Render::RenderVideoTargetObject::getScreenMatrix(view, static_cast<float>(target.width),
                                                                        static_cast<float>(target.height)));
    if (!(view.alpha > 0.0f)) {
        return;
    }
    const bool ownList = list != nullptr;
    if (list == nullptr) {
        if (source == nullptr) {
            return;
        }
        list = Media::VertexListQuadPosUvCommon::getQuad(source->width, source->height);
    }
    auto& d3d = direct3D();
    auto& resources = shaders();
    auto& set = *resources.set;
    std::unique_ptr<Media::ResourceBuffer> copy;
    Platform::Gpu::ContextScope scope(*d3d.device);
    storeTransposed(set.objectConstantData.projection, matrix);
    set.objectConstantData.alpha = view.alpha;
    set.objectConstantData.blend = view.blend;
    uploadObjectConstants();
    setDrawStates(view.sampler, view.hideBackFaces, ownList);
    // Blend 30 is done by the add state alone and needs no copy. 1 to 29 read the target through a
    // copy in slot 1; of these, 20 to 29 also write with the replace state, so the shader's result
    // is stored as it is, alpha included. Other values keep the normal state.
    const std::int32_t b = view.blend;
    if (b == 30) {
        d3d.bindBlendState(resources.blendStates.state(kBlendAdd), nullptr);
    } else if (b >= 1 && b <= 29) {
        copy = target.clone();
        d3d.context->psSetShaderResource(1, viewOf(*copy));
        if (b >= 20) {
            d3d.bindBlendState(resources.blendStates.state(kBlendReplace), nullptr);
        }
    }
    d3d.setRenderTargetResource(target);
    list->useShaderSet0();
    drawSource(source, *list);
}

// view.blend has no effect here: the shader always gets mode 0, and the blend argument alone
// decides whether the source is laid over the target or takes its place.
void OutputShaderEffect::drawTransition(const Render::RenderVideoTargetObjectView& view, Media::RenderBuffer& target,
                                        Media::ResourceBuffer& source, bool blend)
{
    const Math::Matrix matrix =
        Math::multiply(Render::RenderVideoTargetObject::getLocalMatrix(view),
                       Render::RenderVideoTargetObject::getScreenMatrix(view, static_cast<float>(target.width),
                                                                        static_cast<float>(target.height)));
    auto* list = Media::VertexListQuadPosUvCommon::getQuad(source.width, source.height);
    auto& d3d = direct3D();
    auto& resources = shaders();
    auto& set = *resources.set;
    Platform::Gpu::ContextScope scope(*d3d.device);
    storeTransposed(set.objectConstantData.projection, matrix);
    set.objectConstantData.alpha = view.alpha;
    set.objectConstantData.blend = 0;
    uploadObjectConstants();
    setDrawStates(view.sampler, false, false);
    if (!blend) {
        // With the replace state the target also takes the source's alpha, so translucent parts do
        // not let the earlier contents show through.
        d3d.bindBlendState(resources.blendStates.state(kBlendReplace), nullptr);
    }
    d3d.setRenderTarget(target);
    list->useShaderSet0();
    drawSource(&source, *list);
}

OutputShaderEffect::LightingConstant OutputShaderEffect::lightingConstants(
    const Render::RenderVideoTargetObject& context, const Media::RenderBuffer& frame, const Math::Matrix& cameraMatrix)
{
    const float width = static_cast<float>(frame.width);
    const float height = static_cast<float>(frame.height);
    // Maps frame pixels to clip space with y turned over: in a frame 1920 wide, x = 0 goes to -1,
    // 960 to 0 and 1920 to 1, while y = 0 goes to 1.
    Math::Matrix toClip = Math::scaling(2.0f / width, -2.0f / height, 1.0f);
    toClip = Math::multiply(toClip, Math::translation(-1.0f, 1.0f, 0.0f));
    // Going back through the camera's matrix turns a pixel and its stored depth into a world
    // position.
    const Math::Matrix toWorld = Math::multiply(toClip, Math::inverse(cameraMatrix));
    // The maps are drawn with y up in clip space and read with v down.
    const Math::Matrix flip = Math::scaling(1.0f, -1.0f, 1.0f);

    LightingConstant constant;
    // Lights after the eighth are ignored, here as in drawObject, so the per-light arrays cannot
    // overflow.
    const std::size_t n = std::min(frame.lights.size(), kMaxShadowLights);
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    float unlit = 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Media::RenderBuffer::Light& entry = frame.lights[i];
        constant.source[i] = entry;
        // The fourth colour component is multiplied over all the lights used, not just the ambient
        // ones, and the product is added to each ambient channel. Two lights with 0.5 and 0.8 give
        // 0.4; with an ambient colour of 0.1 the channel becomes 0.5. Without lights it is 1.
        unlit *= entry.col[3];
        if (entry.type == kAmbientLight) {
            for (int c = 0; c < 3; ++c) {
                ambient[c] += entry.col[c];
            }
        } else if (entry.type == kShadowLight) {
            const Math::Matrix shadow = context.getCameraViewMatrix(context.view, lightViewOf(entry));
            // One product takes a frame pixel through the world into the light's map, which spares
            // the shader the steps between.
            storeTransposed(constant.projection[i], Math::multiply(Math::multiply(toWorld, shadow), flip));
        }
    }
    for (int c = 0; c < 3; ++c) {
        constant.ambient[c] = ambient[c] + unlit;
    }
    constant.lightNum = static_cast<std::int32_t>(n);
    return constant;
}

void OutputShaderEffect::applyLighting(Render::RenderVideoTargetObject& context, Media::RenderBuffer& frame,
                                       const std::array<std::array<float, 3>, 4>& rays)
{
    CameraControl* camera = CameraControl::of(context);
    const Math::Matrix cameraMatrix = camera != nullptr ? camera->getViewProjectionMatrix(context) : Math::Matrix{};
    const LightingConstant constant = lightingConstants(context, frame, cameraMatrix);
    auto& d3d = direct3D();
    auto& resources = shaders();
    auto& set = *resources.set;
    // The four rays belong to the corners in the order top left, top right, bottom right, bottom
    // left. They travel as a vertex attribute, so each pixel gets the ray interpolated for its
    // place.
    auto corner = [&rays](float x, float y, std::size_t i) {
        return Media::XYZ_UV_NORM{x, y, 0.0f, rays[i][0], rays[i][1], rays[i][2], 0.0f, 0.0f, 1.0f, 0.0f};
    };
    const Media::XYZ_UV_NORM quad[4] = {corner(-1.0f, 1.0f, 0), corner(1.0f, 1.0f, 1), corner(1.0f, -1.0f, 2),
                                        corner(-1.0f, -1.0f, 3)};
    std::shared_ptr<Platform::Gpu::Buffer> buffer;
    Platform::Gpu::ContextScope scope(*d3d.device);
    auto& gpu = *d3d.context;
    set.normalQuadBuffer.writeQuad(0, quad);
    set.normalQuadBuffer.update();
    Media::ConstantBufferCommon::create(buffer, &constant, sizeof constant);
    const std::size_t n = static_cast<std::size_t>(constant.lightNum);
    // There may be fewer maps than lights when no object has thrown a shadow; the missing entries
    // are added as null.
    if (frame.shadowBuffers.size() < n) {
        frame.shadowBuffers.resize(n);
    }
    std::vector<std::unique_ptr<Media::ResourceBuffer>> filtered(n);
    // The filtering has to be finished before the bindings below, since its own draws would
    // replace them. A light without a map keeps a null entry.
    for (std::size_t i = 0; i < n; ++i) {
        if (frame.shadowBuffers[i]) {
            filtered[i] = filteredShadow(*frame.getShadowBuffer(i));
        }
    }
    gpu.psSetConstantBuffer(0, buffer);
    for (std::size_t i = 0; i < n; ++i) {
        if (filtered[i]) {
            // Slots 0 and 1 are for normals and depth, so the map of light i sits in slot 2 + i,
            // up to slot 9 for the eighth light.
            gpu.psSetShaderResource(static_cast<std::uint32_t>(2 + i), viewOf(*filtered[i]));
        }
    }
    d3d.bindPixelSampler0(resources.samplerStates.state(kSamplerWhiteBorder));
    d3d.bindRasterizerState(resources.rasterizerStates.state(0));
    // The light is multiplied into what the target already shows, so objects must be drawn before
    // this runs, and a second run on the same frame would light it twice.
    d3d.bindBlendState(resources.blendStates.state(kBlendMultiply), nullptr);
    d3d.bindVertexShader(set.lightingVertexShader.shader);
    gpu.iaSetInputLayout(set.lightingVertexShader.inputLayout);
    d3d.bindPixelShader(set.lightingPixelShader.shader);

    // The opaque surfaces light the frame, the translucent layer its own picture.
    const auto light = [&](Media::ResourceBuffer& normals, Media::ResourceBuffer& depth) {
        // Only these two inputs change between the passes. They are released together with the
        // target after each one, while the maps, constants and states stay bound for the second.
        gpu.psSetShaderResource(0, viewOf(normals));
        gpu.psSetShaderResource(1, viewOf(depth));
        d3d.drawVertexBuffer(set.normalQuadBuffer);
        gpu.psSetShaderResource(0, nullptr);
        gpu.psSetShaderResource(1, nullptr);
        gpu.setRenderTarget(nullptr);
    };
    d3d.setRenderTarget(frame);
    light(*frame.getNormalBuffer(), *frame.getDepthBuffer());
    d3d.setRenderTargetResource(*frame.getTransparentBuffer());
    light(*frame.getNormalTransparentBuffer(), *frame.getTransparentDepthBuffer());

    // The filtered maps and the constant buffer are local, so their slots are emptied before they
    // are destroyed.
    for (std::size_t i = 0; i < n; ++i) {
        gpu.psSetShaderResource(static_cast<std::uint32_t>(2 + i), nullptr);
    }
    gpu.iaSetVertexBuffer(nullptr, 0, 0);
    gpu.psSetConstantBuffer(0, nullptr);
}

// Merges the translucent layer into the frame. applyLighting has to come before this, because it
// lights the layer as a separate picture.
void OutputShaderEffect::resolveTransparency(Media::RenderBuffer& frame)
{
    auto& d3d = direct3D();
    auto& resources = shaders();
    auto& resolve = resources.set->transparentResolveShader;
    Platform::Gpu::ContextScope scope(*d3d.device);
    // drawRoutine is given no target, so the frame and the three buffers must be bound before it
    // is called.
    bindDepthTargets(frame);
    d3d.bindRasterizerState(resources.rasterizerStates.state(0));
    resolve.drawRoutine(resolve, resources.blendStates.state(kBlendOver), nullptr);
    d3d.context->setRenderTarget(nullptr);
}

void OutputShaderEffect::applyDepthOfField(Render::RenderVideoTargetObject& context, float radius)
{
    CameraControl* camera = CameraControl::of(context);
    Media::RenderBuffer* frame = context.view.target;
    if (camera == nullptr || frame == nullptr) {
        return;
    }
    const Math::Vector4 focus = Math::transform(camera->focusPoint(context), camera->getViewProjectionMatrix(context));
    // The first value is 51.2 divided by the focus point's depth z / w, so a depth of 0.5 gives
    // 102.4. The second is the radius times 8, so 5 gives 40.
    const float constants[4] = {focus.w * 51.2f / focus.z, radius * 8.0f, 0.0f, 0.0f};
    const std::uint32_t width = std::min(frame->width, Media::ResourceBuffer::kMaxSize);
    const std::uint32_t height = std::min(frame->height, Media::ResourceBuffer::kMaxSize);
    auto& d3d = direct3D();
    auto& resources = shaders();
    auto& set = *resources.set;
    Platform::Gpu::ContextScope scope(*d3d.device);
    auto& gpu = *d3d.context;
    // The first pass works out a blur radius for each pixel from the two depth buffers and the
    // translucent picture; the second pass uses these radii to blur the frame.
    Media::ResourceBuffer radii(width, height, Platform::Gpu::kFormatR32Float);
    std::shared_ptr<Platform::Gpu::Buffer> buffer;
    Media::ConstantBufferCommon::create(buffer, constants, sizeof constants);
    gpu.psSetShaderResource(0, viewOf(*frame->getDepthBuffer()));
    gpu.psSetShaderResource(1, viewOf(*frame->getTransparentDepthBuffer()));
    gpu.psSetShaderResource(2, viewOf(*frame->getTransparentBuffer()));
    set.focusBlurRadiusShader.draw(radii, buffer, resources.blendStates.state(kBlendReplace));
    gpu.psSetShaderResource(2, nullptr);

    // The blur reads neighbouring pixels while it writes the frame, so it takes them from a copy,
    // and the replace state keeps the sharp picture from showing through.
    std::unique_ptr<Media::ResourceBuffer> copy = destinationCopy(*frame, d3d);
    d3d.bindPixelSampler0(resources.samplerStates.state(kSamplerClamp));
    set.focusBlurShader.draw(*frame, *copy, radii, resources.blendStates.state(kBlendReplace));
}

// Gives the number to add to a frame pixel to get the source texel. A source 100 wide in a frame
// 300 wide, at position 20 with centre 0, gives 0 - 20 - 100 = -120: its left edge is at pixel
// 120.
std::int32_t OutputShaderEffect::pixelExactOffset(float centre, float position, std::uint32_t sourceSize,
                                                  std::uint32_t frameSize)
{
    // Signed 64-bit values are needed because a source smaller than the frame would wrap around in
    // unsigned arithmetic. An odd difference leaves a half, which lround takes away from zero:
    // -99.5 becomes -100.
    const std::int64_t difference = static_cast<std::int64_t>(sourceSize) - static_cast<std::int64_t>(frameSize);
    return static_cast<std::int32_t>(std::lround(double(centre) - double(position) + double(difference) * 0.5));
}

void OutputShaderEffect::drawPixelExact(Render::RenderVideoTargetObject& context, Media::RenderBuffer& frame,
                                        Media::ResourceBuffer& source)
{
    std::int32_t offsetX =
        pixelExactOffset(context.view.centre[0], context.view.position[0], source.width, frame.width);
    std::int32_t offsetY =
        pixelExactOffset(context.view.centre[1], context.view.position[1], source.height, frame.height);
    // A layer's offset moves the picture with it.
    if (context.view.layerMatrix) {
        // The offset runs against the picture's movement, hence the subtraction: a layer x of 10
        // turns -120 into -130 and moves the picture 10 pixels to the right.
        offsetX -= context.view.layerMatrix->x;
        offsetY -= context.view.layerMatrix->y;
    }
    const Render::RenderVideoTargetObjectView view = getOutputView(context);
    if (!(view.alpha > 0.0f)) {
        return;
    }
    auto& d3d = direct3D();
    auto& resources = shaders();
    auto& set = *resources.set;
    const auto over = resources.blendStates.state(kBlendOver);
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::uint8_t* bytes = set.sharedConstantData;
    if (view.blend != 0) {
        auto copy = destinationCopy(frame, d3d);
        const std::int32_t blend = view.blend;
        const std::int32_t offset[2] = {offsetX, offsetY};
        // Here the block starts with the blend number, so opacity sits at byte 4 and the offset at
        // byte 8; the unblended form below has opacity at 0 and the offset at 4. Each layout
        // belongs to its own shader, and both fill all 16 bytes of the shared staging data.
        std::memcpy(bytes, &blend, 4);
        std::memcpy(bytes + 4, &view.alpha, 4);
        std::memcpy(bytes + 8, offset, 8);
        d3d.context->updateSubresource(set.sharedConstantBuffer, bytes);
        d3d.context->psSetConstantBuffer(0, set.sharedConstantBuffer);
        set.blendOffsetShader.draw(frame, source, *copy, over);
    } else {
        const std::int32_t offset[2] = {offsetX, offsetY};
        std::memcpy(bytes, &view.alpha, 4);
        std::memcpy(bytes + 4, offset, 8);
        std::memset(bytes + 12, 0, 4);
        d3d.context->updateSubresource(set.sharedConstantBuffer, bytes);
        d3d.context->psSetConstantBuffer(0, set.sharedConstantBuffer);
        set.alphaOffsetShader.draw(frame, source, over, nullptr);
    }
}

}  // namespace Effect
