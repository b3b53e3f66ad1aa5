/*
 * Draws the change from the picture that stood before an object to the frame as it is now.
 * preInputVideo has to run first: it lets the worker render the scene one frame before the
 * object's start and leaves the result in the context. controlVideo copies that result, gathers
 * time and item values into one parameter set and lets runTransition choose a drawing function or,
 * past the end of the table, a mask image. The functions write into the frame itself, so those
 * that still need its present content as a source copy it first. The same table also supplies
 * names for the selection list and decides which rows a type shows.
 */
#include "effect/object/SceneChange.h"

#include <algorithm>
#include <cmath>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "effect/DefaultEffect.h"
#include "effect/EffectEvent.h"
#include "effect/EffectService.h"
#include "effect/OperationTable.h"
#include "effect/filter/BlurFilter.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/FilterPass.h"
#include "effect/object/MediaInputFetch.h"
#include "media/ConstantBufferCommon.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "media/resource/TransitionList.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoWorker.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true}, {"controlVideo", true}, {"onEffectEvent", true}, {"updateItemVisibility", true}
};
constexpr OperationTable kOperations{"Effect::SceneChange", kRows};

using Params = SceneChange::SceneChangeParams;
using Define = SceneChange::SceneChangeDefine;

// These are positions in the shared blend states and have to follow the order of that table.
constexpr std::size_t kBlendReplace = 4;
constexpr std::size_t kBlendWipe = 5;
constexpr std::size_t kBlendWipeReversed = 6;
constexpr std::size_t kBlendFactorMix = 21;
// 16 + 1 in the bits read by updateItemVisibility: the keep-aspect and reverse rows.
constexpr std::uint32_t kWipeRows = 17;
// Pi / 180, for angles given in degrees.
constexpr float kRadian = 0.017453292f;

const float kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3, so opposite movements stay equally
// long.
std::int32_t rounded(double value)
{
    return static_cast<std::int32_t>(std::lround(value));
}

Media::Direct3DService& direct3D()
{
    return Media::Direct3DService::Get();
}

Resource::ShaderResources& states()
{
    return Resource::ShaderResources::get();
}

// The frame into a new picture of its size, resolved when multisampled.
std::unique_ptr<Media::ResourceBuffer> copyOfFrame(Media::RenderBuffer& frame)
{
    return frame.copyToResourceBuffer(true);
}

// A picture of the frame's size into the frame; a multisampled frame takes it as a replacing draw.
void copyIntoFrame(Media::RenderBuffer& frame, Media::ResourceBuffer& picture)
{
    auto& d3d = direct3D();
    Platform::Gpu::ContextScope scope(*d3d.device);
    // A region copy neither stretches nor resolves nor converts, so sample count, size and format
    // have to agree. Other pictures go through the copy shader.
    if (frame.sampleCount == 1 && picture.format == frame.format && picture.width == frame.width
        && picture.height == frame.height) {
        System::checkHResult(d3d.context->copySubresourceRegion(frame.texture, 0, 0, picture.texture, nullptr),
                             "Direct3D.context->copySubresourceRegion", "Effect::SceneChange::copyIntoFrame");
        return;
    }
    Resource::ShaderResources& shared = states();
    shared.set->copyShader.draw(frame, picture, shared.blendStates.state(kBlendReplace), nullptr);
}

void clearFrame(Media::RenderBuffer& frame, const float colour[4])
{
    auto& d3d = direct3D();
    Platform::Gpu::ContextScope scope(*d3d.device);
    d3d.context->clearRenderTargetView(frame.createRenderTargetView(), colour);
}

// target = source x (1 - f) + target x f.
void drawMixed(Media::RenderBuffer& target, Media::ResourceBuffer& source, float f)
{
    // The blend state takes its weight from this factor: f = 0.25 keeps a quarter of the target
    // and adds three quarters of the source.
    const float factor[4] = {f, f, f, f};
    Resource::ShaderResources& shared = states();
    Platform::Gpu::ContextScope scope(*direct3D().device);
    shared.set->copyShader.draw(target, source, shared.blendStates.state(kBlendFactorMix), factor);
}

// One draw of a transition shader with its constants, blending off; discarded pixels keep the target.
template <class Constants>
void drawShader(const Params& params, Media::PixelShader& shader, const Constants& constants,
                Media::ResourceBuffer& source, Media::ResourceBuffer* second = nullptr)
{
    // The shared constant buffer is created with 16 bytes, and updateSubresource fills it as a
    // whole from the struct, so a smaller struct would be read past its end.
    static_assert(sizeof(Constants) == 16);
    auto& d3d = direct3D();
    Resource::ShaderResources& shared = states();
    Platform::Gpu::ContextScope scope(*d3d.device);
    d3d.context->updateSubresource(params.shaders->constant0, &constants);
    // The draw with two pictures is not given the constant buffer, so this binding has to come
    // before it.
    d3d.context->psSetConstantBuffer(0, params.shaders->constant0);
    if (second != nullptr) {
        shader.draw(*params.frame, source, *second, shared.blendStates.state(kBlendReplace));
    } else {
        shader.draw(*params.frame, source, params.shaders->constant0, shared.blendStates.state(kBlendReplace));
    }
}

// The padding brings the struct to the 16 bytes that drawShader demands.
struct OffsetConstants {
    std::int32_t offset[2];
    std::int32_t padding[2];
};

void drawOffset(const Params& params, Media::ResourceBuffer& source, std::int32_t x, std::int32_t y)
{
    drawShader(params, params.shaders->offset, OffsetConstants{{x, y}, {0, 0}}, source);
}

// Not reversed the earlier picture is drawn into the frame; reversed the frame's own
// picture is drawn over the earlier one.
template <class Draw>
void drawEitherWay(const Params& params, Draw&& draw)
{
    // Callers that move a picture pass 1 - progress when reversed. The moving picture then comes
    // in instead of leaving, and the change still runs from the earlier picture to the current
    // one.
    if (!params.reverse) {
        draw(*params.before);
        return;
    }
    // This copy has to come before the next step, which overwrites the frame with the earlier
    // picture.
    std::unique_ptr<Media::ResourceBuffer> current = copyOfFrame(*params.frame);
    copyIntoFrame(*params.frame, *params.before);
    draw(*current);
}

void crossfade(const Params& params, const Define&)
{
    // At progress 0 the earlier picture covers the frame completely; at 1 nothing of it is left.
    drawMixed(*params.frame, *params.before, params.progress);
}

void fadeThrough(const Params& params, const float colour[4])
{
    // Each half of the progress gets its own run from 0 to 1: 0.25 is half-way into the colour and
    // 0.75 half-way out of it. At exactly 0.5 the second branch starts with x = 0, which shows the
    // plain colour.
    float x = params.progress * 2.0f;
    if (x < 1.0f) {
        clearFrame(*params.frame, colour);
    } else {
        // The second half no longer needs the earlier picture, so its copy is reused as the plain
        // colour. This destroys the content of params.before, which controlVideo made for this one
        // call.
        params.before->clear(colour);
        x -= 1.0f;
    }
    drawMixed(*params.frame, *params.before, x);
}

void fadeBlack(const Params& params, const Define&)
{
    fadeThrough(params, kBlack);
}

void fadeWhite(const Params& params, const Define&)
{
    fadeThrough(params, kWhite);
}

// At most one strip a pair of rows.
std::int32_t stripCount(std::int32_t divisions, std::uint32_t height)
{
    // Divisions below 1 count as 1, and 1080 rows allow at most 540 strips. A height of 1 gives 0,
    // which is why the callers raise the result to 1 again.
    return std::min(std::max(divisions, 1), static_cast<std::int32_t>(height / 2));
}

void slice(const Params& params, const Define&)
{
    // At 1920 wide and progress 0.25 the shift is 480. Reversed it is 1440 and shrinks to 0 as the
    // current picture closes over the earlier one.
    const float x = params.reverse ? 1.0f - params.progress : params.progress;
    const auto shift = static_cast<std::int32_t>(static_cast<float>(params.frame->width) * x);
    struct {
        std::int32_t offsetX;
        std::int32_t offsetY;
        std::uint32_t divide;
        std::uint32_t padding;
    } constants{params.vertical ? 0 : shift, params.vertical ? shift : 0,
                static_cast<std::uint32_t>(std::max(stripCount(params.divisions, params.frame->height), 1)), 0};
    drawEitherWay(params, [&](Media::ResourceBuffer& source) {
        drawShader(params, params.shaders->slice, constants, source);
    });
}

void randomLine(const Params& params, const Define&)
{
    const auto d = static_cast<std::uint32_t>(std::max(stripCount(params.divisions, params.frame->height), 1));
    struct {
        float ratio;
        // One of divideX and divideY gets the strip count and the other 0, depending on the
        // orientation.
        std::uint32_t divideX;
        std::uint32_t divideY;
        std::uint32_t padding;
    } constants{params.progress, params.vertical ? d : 0u, params.vertical ? 0u : d, 0};
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    // A missing service is an exception here, whereas wipe logs a warning and leaves the frame
    // alone.
    if (resources == nullptr) {
        throw System::makeException("Effect::SceneChange::randomLine", "no resource service");
    }
    // The local pointer keeps the texture alive until the draw has been issued.
    const std::shared_ptr<Media::ResourceBuffer> random = resources->shuffledRampTexture.get();
    drawShader(params, params.shaders->randomLine, constants, *params.before, random.get());
}

void slide(const Params& params, const Define&)
{
    const float x = params.reverse ? 1.0f - params.progress : params.progress;
    // With x = 0 the picture covers the frame, and with x = 1 it has just left it.
    const auto offset = SceneChange::slideOffset(static_cast<std::int32_t>(params.frame->width),
                                                 static_cast<std::int32_t>(params.frame->height), params.angle, x);
    drawEitherWay(params, [&](Media::ResourceBuffer& source) { drawOffset(params, source, offset[0], offset[1]); });
}

void push(const Params& params, const Define&)
{
    float v[2] = {static_cast<float>(params.frame->width), 0.0f};
    if (params.vertical) {
        v[0] = 0.0f;
        v[1] = -static_cast<float>(params.frame->height);
    }
    if (params.reverse) {
        v[0] = -v[0];
        v[1] = -v[1];
    }
    const float p = params.progress;
    // The current picture has to be saved before the clear, because it is drawn back at an offset
    // afterwards.
    std::unique_ptr<Media::ResourceBuffer> current = copyOfFrame(*params.frame);
    clearFrame(*params.frame, kTransparent);
    // The two offsets stay one frame length apart, so the pictures travel as a joined pair. At
    // 1920 wide and progress 0.25 they are 480 and -1440.
    drawOffset(params, *params.before, rounded(v[0] * p), rounded(v[1] * p));
    drawOffset(params, *current, rounded(v[0] * (p - 1.0f)), rounded(v[1] * (p - 1.0f)));
}

void swap(const Params& params, const Define&)
{
    // Half a turn over the whole change: the sine moves the pictures apart and together again,
    // while the cosine exchanges their depths. At 0.5 both lie at depth 512, with 0.66 of the
    // frame's width, or height when vertical, between them.
    const float a = params.progress * 180.0f * kRadian;
    const float s = std::sin(a);
    const float c = std::cos(a);
    const float f = params.reverse ? s : -s;
    const float m = static_cast<float>(params.vertical ? params.frame->height : params.frame->width);
    std::unique_ptr<Media::ResourceBuffer> current = copyOfFrame(*params.frame);
    clearFrame(*params.frame, kTransparent);
    Render::RenderVideoTargetObjectView earlier;
    Render::RenderVideoTargetObjectView now;
    const float shift = f * m * 0.33f;
    if (params.vertical) {
        earlier.position[1] = -shift;
        now.position[1] = shift;
    } else {
        earlier.position[0] = shift;
        now.position[0] = -shift;
    }
    // The earlier picture goes from depth 0 to 1024 and the current one from 1024 to 0.
    earlier.position[2] = (1.0f - c) * 1024.0f * 0.5f;
    now.position[2] = (c + 1.0f) * 1024.0f * 0.5f;
    SceneChange& effect = *params.effect;
    // The farther picture is drawn first so that the nearer one covers it. The order changes
    // half-way, where the depths cross.
    if (params.progress < 0.5f) {
        effect.drawTransition(now, *params.frame, *current, false);
        effect.drawTransition(earlier, *params.frame, *params.before, false);
    } else {
        effect.drawTransition(earlier, *params.frame, *params.before, false);
        effect.drawTransition(now, *params.frame, *current, false);
    }
}

void shrinkSpin(const Params& params, const Define&)
{
    const float x = params.reverse ? 1.0f - params.progress : params.progress;
    Render::RenderVideoTargetObjectView view;
    // Depth and fading follow the square of x, so they start slowly while the turn runs evenly. At
    // x = 0.5 the depth is 2048, the turn 180 degrees and the alpha 0.75.
    view.position[2] = x * x * 1024.0f * 8.0f;
    view.rotation[2] = x * 360.0f;
    view.alpha = 1.0f - x * x;
    drawEitherWay(params, [&](Media::ResourceBuffer& source) {
        params.effect->drawTransition(view, *params.frame, source, true);
    });
}

void flip(const Params& params, const Define&)
{
    std::unique_ptr<Media::ResourceBuffer> current = copyOfFrame(*params.frame);
    clearFrame(*params.frame, kTransparent);
    float angle = params.progress * 180.0f;
    if (params.reverse) {
        angle = -angle;
    }
    // Index 0 turns about X, for the vertical form, and 1 about Y.
    const std::size_t axis = params.vertical ? 0 : 1;
    Render::RenderVideoTargetObjectView view;
    if (params.progress < 0.5f) {
        view.rotation[axis] = angle;
        params.effect->drawTransition(view, *params.frame, *params.before, true);
    } else {
        // The pictures change places at 90 degrees, where a flat picture is seen edge-on. With 180
        // added, the current one starts at 270 and ends at 360, upright; without it, it would end
        // up turned around.
        view.rotation[axis] = angle + 180.0f;
        params.effect->drawTransition(view, *params.frame, *current, true);
    }
}

void cube(const Params& params, const Define&)
{
    std::unique_ptr<Media::ResourceBuffer> current = copyOfFrame(*params.frame);
    clearFrame(*params.frame, kTransparent);
    const float e = static_cast<float>(params.vertical ? params.frame->height : params.frame->width);
    const float m = params.reverse ? -90.0f : 90.0f;
    const std::size_t axis = params.vertical ? 0 : 1;
    Render::RenderVideoTargetObjectView view;
    // Position and centre get the same half edge, 960 for a frame 1920 wide, so that the faces
    // turn about the middle of a cube and not about their own middle.
    view.position[2] = e * 0.5f;
    view.centre[2] = e * 0.5f;
    const float p = params.progress;
    const auto draw = [&](Media::ResourceBuffer& source, float angle) {
        view.rotation[axis] = angle;
        params.effect->drawTransition(view, *params.frame, source, true);
    };
    // The two faces stay 90 degrees apart: at 0.25 the earlier one stands at 22.5 and the current
    // one at -67.5. The face turned further away is drawn first, so the order changes half-way.
    if (p < 0.5f) {
        draw(*current, (p - 1.0f) * m);
        draw(*params.before, p * m);
    } else {
        draw(*params.before, p * m);
        draw(*current, (p - 1.0f) * m);
    }
}

// Half-way the strength is greatest; the earlier picture is blurred in the first half, the frame in the second.
float peak(float progress)
{
    // 0.25 and 0.75 both give 0.5, and both ends give 0, so the change begins and ends without
    // blur.
    return 1.0f - std::fabs(2.0f * progress - 1.0f);
}

void radialBlur(const Params& params, const Define&)
{
    BlurFilter& filter = getRegisteredDefault<BlurFilter>(L"放射ブラー");
    const float a = peak(params.progress) * 80.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    std::unique_ptr<Media::ResourceBuffer> blurred;
    if (params.progress < 0.5f) {
        blurred = filter.radialBlur(*params.before, centreX, centreY, a, 0.0f, 0.0f, true);
    } else {
        const std::unique_ptr<Media::ResourceBuffer> current = copyOfFrame(*params.frame);
        blurred = filter.radialBlur(*current, centreX, centreY, a, 0.0f, 0.0f, true);
    }
    // Without a result the frame keeps the current picture, even in the first half.
    if (blurred) {
        copyIntoFrame(*params.frame, *blurred);
    }
}

void blurTransition(const Params& params, const Define&)
{
    BokashiFilter& filter = getRegisteredDefault<BokashiFilter>(L"ぼかし");
    const std::int32_t a = rounded(peak(params.progress) * 400.0f);
    // The blur takes over the picture it is given, so the earlier one is cloned: params.before
    // only points to what controlVideo owns. At progress 0.25 the strength is 200.
    std::unique_ptr<Media::ResourceBuffer> source =
        params.progress < 0.5f ? params.before->clone() : copyOfFrame(*params.frame);
    std::unique_ptr<Media::ResourceBuffer> blurred = filter.blur(std::move(source), a, 0.0f, 2);
    if (blurred) {
        copyIntoFrame(*params.frame, *blurred);
    }
}

void wipe(const Params& params, std::int32_t index)
{
    auto* resources = System::Singleton<Resource::ResourceService>::getInstance();
    std::unique_ptr<Media::ResourceBuffer> mask;
    if (resources != nullptr && index >= 0 && static_cast<std::size_t>(index) < resources->transitions.items.size()) {
        // Reversing changes both the mask's progress and the blend state. The two belong together:
        // with just one of them swapped, the change would start at the current picture and end at
        // the earlier one.
        const float x = params.reverse ? 1.0f - params.progress : params.progress;
        mask = resources->transitions.items[static_cast<std::size_t>(index)].createMask(
            params.frame->width, params.frame->height, x, params.blur, params.keepAspect);
    }
    // The mask is empty when there is no service, when the index lies outside the loaded
    // transitions, or when createMask gives nothing. The frame then simply shows the current
    // picture.
    if (!mask) {
        System::Log::warn("Effect::SceneChange::wipe", "no scene change mask");
        return;
    }
    Resource::ShaderResources& shared = states();
    Platform::Gpu::ContextScope scope(*direct3D().device);
    shared.set->copyTwoShader.draw(*params.frame, *params.before, *mask,
                                   shared.blendStates.state(params.reverse ? kBlendWipeReversed : kBlendWipe));
}

}  // namespace

SceneChange::CommonResource::CommonResource()
{
    loadFilterShader(slice, "sceneSliceShader");
    loadFilterShader(offset, "sceneOffsetShader");
    loadFilterShader(randomLine, "sceneRandomLineShader");
    Media::ConstantBufferCommon::create(constant0, nullptr, 16);
}

SceneChange::CommonResource::~CommonResource() = default;

SceneChange::SceneChange() : EffectBase(L"シーンチェンジ", EffectKind::Control, EffectMedia::Video, L"シーンチェンジ")
{
    declareOperations(kOperations);
    filterMedia = EffectMedia::None;
    filterObject = true;
    sceneChange = true;
    type.notifyChange = true;
}

SceneChange::~SceneChange() = default;

void SceneChange::createResource()
{
    // Without filter resources common stays empty, and controlVideo checks for that through
    // requireFilterResource before it draws.
    if (!filterResourcesAvailable()) {
        return;
    }
    common = std::make_shared<CommonResource>();
}

void SceneChange::shareResource(EffectBase& prototype)
{
    // The cast to a reference throws when the prototype is another kind of effect. The pointer is
    // shared, so the shaders last as long as the last effect that holds them.
    common = dynamic_cast<SceneChange&>(prototype).common;
}

void SceneChange::requestBeforeFrame(Render::RenderVideoTargetObject& context)
{
    auto* worker = dynamic_cast<Render::RenderVideoWorker*>(context.worker);
    if (worker == nullptr || context.scene == nullptr || !context.object) {
        return;
    }
    // For an object starting at frame 100 on layer 3 the worker is asked for frame 99 and layer 2.
    // If the worker, scene or object is missing, the buffer is left as it was.
    context.preInputBuffer =
        worker->renderSceneBuffer(*context.scene, context.object->frame.start - 1, context.time, context.layer - 1);
}

Media::RenderBuffer* SceneChange::findBeforeFrame(Render::RenderVideoTargetObject& context, const char* place)
{
    if (!context.preInputBuffer) {
        System::Log::warn(place, "no before frame buffer");
        return nullptr;
    }
    // The returned pointer belongs to the context's buffer, so it must not be used after that
    // buffer is replaced.
    auto* buffer = dynamic_cast<Render::RenderVideoWorker::RenderingBuffer*>(context.preInputBuffer.get());
    if (buffer == nullptr) {
        System::Log::warn(place, "invalid before frame buffer");
        return nullptr;
    }
    return buffer;
}

float SceneChange::progressOf(double time, std::int32_t first, std::int32_t last)
{
    const std::int32_t difference = last - first;
    // Differences of 0 and 1 both divide by 1, which avoids a division by zero. From 10 to 40,
    // time 25 gives 15 / 30 = 0.5; times outside the range give 0 or 1.
    const double d = difference < 2 ? 1.0 : static_cast<double>(difference);
    return static_cast<float>(std::clamp((time - static_cast<double>(first)) / d, 0.0, 1.0));
}

std::array<std::int32_t, 2> SceneChange::slideOffset(std::int32_t width, std::int32_t height, std::int32_t angle,
                                                     float x)
{
    const float theta = static_cast<float>(angle) * kRadian;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    float dx = 0.0f;
    float dy = 0.0f;
    // The move follows the angle just until the picture has cleared the frame on one axis. At 1920
    // x 1080, 0 degrees gives (1920, 0) and 45 degrees gives (1080, 1080). The comparison also
    // chooses the divisor, which cannot be 0 in either branch for a frame that is not empty.
    if (std::fabs(h * c) > std::fabs(w * s)) {
        dx = c > 0.0f ? w : -w;
        dy = w * s / std::fabs(c);
    } else {
        dx = h * c / std::fabs(s);
        dy = s > 0.0f ? h : -h;
    }
    return {rounded(dx * x), rounded(dy * x)};
}

void SceneChange::preInputVideo(Render::RenderVideoTargetObject& context)
{
    requestBeforeFrame(context);
}

void SceneChange::runTransition(std::int32_t value, const SceneChangeParams& params)
{
    const std::vector<SceneChangeDefine>& defines = getSceneChangeDefines();
    // Values past the table stand for mask images: with 13 functions, value 15 is index 2. The
    // size is made signed so that a negative value does not pass this test and reaches the check
    // below.
    if (value >= static_cast<std::int32_t>(defines.size())) {
        wipe(params, value - static_cast<std::int32_t>(defines.size()));
        return;
    }
    if (value < 0 || defines[static_cast<std::size_t>(value)].function == nullptr) {
        System::Log::warn("Effect::SceneChange::controlVideo", "no scene change func");
        return;
    }
    const SceneChangeDefine& define = defines[static_cast<std::size_t>(value)];
    define.function(params, define);
}

void SceneChange::controlVideo(Render::RenderVideoTargetObject& context)
{
    // Done ahead of the checks, so the group is dropped even when nothing is drawn.
    context.view.group.reset();
    Media::RenderBuffer* earlier = findBeforeFrame(context, "Effect::SceneChange::controlVideo");
    if (earlier == nullptr || context.view.target == nullptr || !context.object) {
        return;
    }
    requireFilterResource(common.get(), "Effect::SceneChange::controlVideo");
    // A separate copy, because fadeThrough clears it. It has to live until runTransition returns,
    // since the parameters hold plain pointers.
    std::unique_ptr<Media::ResourceBuffer> before = earlier->copyToResourceBuffer(true);
    SceneChangeParams params;
    params.effect = this;
    params.shaders = common.get();
    params.before = before.get();
    params.frame = context.view.target;
    params.progress = progressOf(context.time, context.object->frame.start, context.object->frame.end);
    params.angle = rounded(angle.getValue(context));
    params.divisions = rounded(divisions.getValue(context));
    params.blur = rounded(blur.getValue(context));
    params.vertical = vertical.value;
    params.reverse = reverse.value;
    params.keepAspect = keepAspect.value;
    runTransition(type.value, params);
}

bool SceneChange::onEffectEvent(EffectEvent& event)
{
    // Events of other kinds are turned down with false and change nothing.
    if (event.kind != 1) {
        return false;
    }
    MediaInputFetch::markRowsChanged(event);
    return true;
}

void SceneChange::updateItemVisibility()
{
    // Transition images (values from 13) show "反転" and "縦横比固定"; "ぼかし" never gets a row.
    const std::vector<SceneChangeDefine>& defines = getSceneChangeDefines();
    // Also what a negative type gets, as it has no entry in the table.
    std::uint32_t flags = kWipeRows;
    if (type.value >= 0 && static_cast<std::size_t>(type.value) < defines.size()) {
        flags = defines[static_cast<std::size_t>(type.value)].rowFlags;
    }
    // Slice, for example, has 37 = 32 + 4 + 1, which shows the orientation, the divisions and the
    // reverse row.
    reverse.hasRow = (flags & 1) != 0;
    angle.createsRow = (flags & 2) != 0 ? 1 : 0;
    divisions.createsRow = (flags & 4) != 0 ? 1 : 0;
    blur.createsRow = (flags & 8) != 0 ? 1 : 0;
    keepAspect.hasRow = (flags & 16) != 0;
    vertical.hasRow = (flags & 32) != 0;
}

// An entry's position is the value that the type item holds, so reordering the table gives
// existing values another meaning. Even an entry added at the end moves the first mask image,
// because the masks are numbered from the table's size.
const std::vector<SceneChange::SceneChangeDefine>& SceneChange::getSceneChangeDefines()
{
    static const std::vector<SceneChangeDefine> defines{
        {L"クロスフェード", &crossfade, 0},  {L"暗転", &fadeBlack, 0},      {L"ホワイトアウト", &fadeWhite, 0},
        {L"スライス", &slice, 37},           {L"ランダムライン", &randomLine, 36}, {L"スライド", &slide, 3},
        {L"押し出し", &push, 33},            {L"スワップ", &swap, 33},       {L"縮小回転", &shrinkSpin, 1},
        {L"回転", &flip, 33},                {L"キューブ回転", &cube, 33},   {L"放射ブラー", &radialBlur, 0},
        {L"ぼかし", &blurTransition, 0},
    };
    return defines;
}

std::shared_ptr<EffectItemSelect::SharedList> SceneChange::getTransitionList()
{
    // The entries of the transition list follow from value 13, as they stand
    // when the first scene change is made.
    static const std::shared_ptr<EffectItemSelect::SharedList> list = [] {
        auto built = EffectItemSelect::SharedList::create(L"シーンチェンジ");
        const std::vector<SceneChangeDefine>& defines = getSceneChangeDefines();
        for (std::size_t i = 0; i < defines.size(); ++i) {
            built->addItem(static_cast<std::int32_t>(i), defines[i].name);
        }
        // The same base that runTransition subtracts; the two have to stay equal for a name to
        // lead to its own mask.
        const auto firstWipe = static_cast<std::int32_t>(defines.size());
        for (const auto& [index, name] : Resource::TransitionList::getNameList().getNames()) {
            built->addItem(firstWipe + index, name);
        }
        return built;
    }();
    return list;
}

std::shared_ptr<EffectBase> SceneChange::create()
{
    return std::make_shared<SceneChange>();
}

}  // namespace Effect
