/*
 * Runs a chain of filters over the picture and sound mixed so far and puts the results back in
 * their place. The pre-input passes build the object's chain for their medium and then run its
 * pre-input step; the control passes hand a copy of the frame or the mix to that chain. A result
 * is taken over only if its size matches. Otherwise the frame is cleared to the scene's
 * background, while the sound stays as it was, and a warning is logged in both cases.
 */
#include "effect/object/FilterObject.h"

#include <array>

#include "core/Exception.h"
#include "core/Log.h"
#include "effect/EffectDefine.h"
#include "effect/OperationTable.h"
#include "media/AudioBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/Scene.h"
#include "render/FrameBufferFlagScope.h"
#include "render/RenderAudioTargetObject.h"
#include "render/RenderVideoTargetObject.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {
    {"preInputVideo", true}, {"anchorPass", true}, {"getOutputView", true}, {"controlVideo", true},
    {"preInputAudio", true}, {"controlAudio", true}, {"onRegister", true}
};
constexpr OperationTable kOperations{"Effect::FilterObject", kRows};

// Replaces the frame's picture by the image of its size; a copy needs one storage.
void replaceFrame(Media::RenderBuffer& frame, Media::ResourceBuffer& image)
{
    // Direct3D's CopyResource needs equal sizes, equal sample counts and compatible formats. The
    // caller has compared the sizes; a multisampled frame or another format goes through the copy
    // shader instead.
    if (frame.sampleCount != 1 || image.format != frame.format) {
        Resource::ShaderResources::get().set->copyShader.draw(frame, image);
        return;
    }
    Platform::Gpu::ContextScope scope(*frame.Direct3D.device);
    System::checkHResult(frame.Direct3D.context->copyResource(frame.texture, image.texture),
                         "Direct3D.context->copyResource", "Effect::FilterObject::controlVideo");
}

void clearToBackground(Media::RenderBuffer& frame, const Edit::Scene* scene)
{
    std::array<float, 4> colour{0.0f, 0.0f, 0.0f, 0.0f};
    if (scene != nullptr) {
        const auto& b = scene->background;
        // The colour is multiplied by its alpha: (1, 0.5, 0) at alpha 0.5 clears to (0.5, 0.25, 0,
        // 0.5). Without a scene the frame becomes transparent black.
        colour = {b[0] * b[3], b[1] * b[3], b[2] * b[3], b[3]};
    }
    Platform::Gpu::ContextScope scope(*frame.Direct3D.device);
    frame.Direct3D.context->clearRenderTargetView(frame.createRenderTargetView(), colour.data());
}

}  // namespace

FilterObject::FilterObject()
    : EffectBase(L"フィルタオブジェクト", EffectKind::Control, EffectMedia::VideoAudio)
{
    declareOperations(kOperations);
    filterObject = true;
}

FilterObject::~FilterObject() = default;

void FilterObject::preInputVideo(Render::RenderVideoTargetObject& context)
{
    // The chain has to exist before the context's pre-input step below can run over it.
    context.buildObjectChain(EffectMedia::Video);
    // Filters keep the size of the frame they are given.
    Render::FrameBufferFlagScope pass(context, true);
    context.preInputVideo();
}

void FilterObject::preInputAudio(Render::RenderAudioTargetObject& context)
{
    context.buildObjectChain(EffectMedia::Audio);
    context.preInputAudio();
}

void FilterObject::controlVideo(Render::RenderVideoTargetObject& context)
{
    // Done before the early return, so that vertices from earlier work are dropped even when there
    // is no frame.
    context.vertexList.reset();
    Media::RenderBuffer* frame = context.view.target;
    if (frame == nullptr || !frame->texture) {
        return;
    }
    // Lives to the end of the function, so the filters run while the flag is set.
    Render::FrameBufferFlagScope pass(context, true);
    // The filters get a copy, which leaves the frame untouched until their result has been
    // checked.
    std::unique_ptr<Media::ResourceBuffer> image = context.filterVideo(frame->copyToResourceBuffer(true), nullptr);
    // replaceFrame relies on this size check. A null image and a wrong size share the fallback
    // below and differ in the logged text.
    if (image && image->width == frame->width && image->height == frame->height) {
        replaceFrame(*frame, *image);
        return;
    }
    System::Log::warn("Effect::FilterObject::controlVideo",
                      image ? "different frame buffer size" : "no filter frame buffer");
    clearToBackground(*frame, context.scene);
}

void FilterObject::controlAudio(Render::RenderAudioTargetObject& context)
{
    // Reset before the filters run and read again when mixing, so a gain that a filter sets on the
    // context takes effect and one from an earlier object does not.
    context.objectGainLeft = 1.0f;
    context.objectGainRight = 1.0f;
    Media::AudioBuffer* mix = context.mixBlock;
    if (mix == nullptr) {
        return;
    }
    // Working on a clone means a failed or resized result leaves the mix intact.
    std::unique_ptr<Media::AudioBuffer> block = context.filterAudio(mix->clone());
    if (block && block->channels == mix->channels && block->sampleCount == mix->sampleCount) {
        // The old sound goes first, so that the filtered block takes its place instead of being
        // added on top of it.
        mix->clear();
        mix->mix(*block, context.objectGainLeft, context.objectGainRight);
        return;
    }
    System::Log::warn("Effect::FilterObject::controlAudio",
                      block ? "different audio buffer size" : "no filter audio buffer");
}

void FilterObject::anchorPass(Render::RenderVideoTargetObject& context, std::int32_t, std::int32_t)
{
    if (context.scene != nullptr) {
        // Anchors are placed against the whole scene's size, so the two numbers passed in are not
        // used.
        context.callFilterAnchors(EffectMedia::Video, context.scene->width, context.scene->height);
    }
}

Render::RenderVideoTargetObjectView FilterObject::getOutputView(Render::RenderVideoTargetObject& context)
{
    // The control pass's placement is the default one: only a script's pieces move it.
    const Render::RenderVideoTargetObjectView& own = context.view;
    // Starts from a default view and takes over the fields below; whatever else the context's view
    // holds is left behind. The target pointer still refers to the same frame.
    Render::RenderVideoTargetObjectView view;
    for (int i = 0; i < 3; ++i) {
        view.position[i] = own.position[i];
        view.rotation[i] = own.rotation[i];
        view.scale[i] = own.scale[i];
        view.centre[i] = own.centre[i];
    }
    view.alpha = own.alpha;
    view.target = own.target;
    return view;
}

void FilterObject::onRegister(EffectDefine& define)
{
    define.hiddenFromMenus = true;
}

std::shared_ptr<EffectBase> FilterObject::create()
{
    return std::make_shared<FilterObject>();
}

}  // namespace Effect
