#include "effect/filter/MotionBlurFilter.h"

#include <algorithm>
#include <cstdint>
#include <numbers>

#include "core/CacheService.h"
#include "core/Log.h"
#include "core/Singleton.h"
#include "effect/OperationTable.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ShaderResource.h"
#include "platform/gpu/ContextScope.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderVideoWorker.h"
#include "render/VramCache.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", true}, {"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::MotionBlurFilter", kRows};

// source x (1 - k) + destination x k, k the blend factor given with the draw.
constexpr std::size_t kBlendTrail = 21;
constexpr float kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// The frame's off-screen buffer with the factor of the pass that made it: the sub-renders it
// queued blend with this factor, whatever a later pre-input pass stores in the instance.
class MotionFrame final : public Render::RenderVideoWorker::RenderingResourceBuffer {
public:
    MotionFrame(std::uint32_t width, std::uint32_t height, float factor)
        : RenderingResourceBuffer(width, height), factor(factor)
    {
    }
    const float factor;
};

Cache::VramCache* vramCache()
{
    auto* caches = System::Singleton<Cache::CacheService>::getInstance();
    return caches != nullptr ? caches->getVramCache() : nullptr;
}

std::shared_ptr<Media::ResourceBuffer> trailOf(std::uint64_t owner, std::uint32_t width, std::uint32_t height)
{
    Cache::VramCache* vram = vramCache();
    return vram != nullptr ? vram->findWorkResource(owner, width, height) : nullptr;
}

// Object thread: the trail of this frame, kept when the factor lets the earlier frames show.
void prepareTrail(std::uint64_t owner, std::uint32_t width, std::uint32_t height, float factor)
{
    Cache::VramCache* vram = vramCache();
    if (vram == nullptr) {
        return;
    }
    const std::shared_ptr<Media::ResourceBuffer> trail = vram->findWorkResource(owner, width, height);
    if (!trail) {
        vram->createWorkResource(owner, width, height);
    } else if (factor <= 0.0f) {
        trail->clear(kTransparent);
    }
}

void blendIntoTrail(Media::ResourceBuffer& trail, Media::ResourceBuffer& picture, float factor)
{
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    const float k[4] = {factor, factor, factor, factor};
    Platform::Gpu::ContextScope scope(*Media::Direct3DService::Get().device);
    resources.set->copyShader.draw(trail, picture, resources.blendStates.state(kBlendTrail), k);
}

std::uint64_t ownerOf(const MotionBlurFilter* filter)
{
    return reinterpret_cast<std::uintptr_t>(filter);
}

std::shared_ptr<Edit::Object> firstMemberOf(const Render::RenderVideoTargetObject& context)
{
    return context.chain && !context.chain->empty() ? context.chain->front() : context.object;
}

}  // namespace

MotionBlurFilter::MotionBlurFilter()
    : EffectBase(L"モーションブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし")
{
    declareOperations(kOperations);
    filterObject = true;
}

MotionBlurFilter::~MotionBlurFilter() = default;

std::shared_ptr<EffectBase> MotionBlurFilter::create()
{
    return std::make_shared<MotionBlurFilter>();
}

float MotionBlurFilter::trailFactor(double e, double position, double first, double last, std::int32_t n)
{
    const auto weight = [](double length) {
        return 1.0f - 1.0f / (static_cast<float>(length) / std::numbers::pi_v<float> + 1.0f);
    };
    float f = weight(e);
    const double h = (position - first) * n;
    if (e > h) {
        f = std::min(f, weight(h));
    }
    const double r = (last - position) * n;
    if (e > r) {
        f = std::min(f, weight(r));
    }
    return std::clamp(f, 0.0f, 1.0f);
}

std::shared_ptr<Media::ResourceBuffer> MotionBlurFilter::findTrail(const Render::RenderVideoTargetObject& context) const
{
    if (context.scene == nullptr) {
        return nullptr;
    }
    return trailOf(ownerOf(this), static_cast<std::uint32_t>(context.scene->width),
                   static_cast<std::uint32_t>(context.scene->height));
}

void MotionBlurFilter::preInputVideo(Render::RenderVideoTargetObject& context)
{
    if (context.targetObjectRender) {
        return;
    }
    if (context.resourceCache != nullptr && context.worker != nullptr && context.worker->inCameraFreeView()) {
        suspended = true;
        return;
    }
    suspended = false;
    auto* worker = dynamic_cast<Render::RenderVideoWorker*>(context.worker);
    if (worker == nullptr || context.scene == nullptr || !context.object) {
        return;
    }
    const double iv = interval.getValue(context);
    if (!(iv > 0.0)) {
        return;
    }
    std::int32_t n = std::max(EffectItemNumber::roundToUnit(resolution.getValue(context)), 1);
    const double position = context.time;
    const double first = context.object->frame.start;
    const double last = context.object->frame.end;
    float f = trailFactor(iv * n, position, first, last, n);
    double a = (position - lastPosition) / n;
    lastPosition = position;
    if (lastRequestFrame > context.baseFrame) {
        // Always on the first call, and after a seek back: the trail restarts.
        f = 0.0f;
        n = 1;
        a = 0.0;
    }
    lastRequestFrame = context.baseFrame;

    const auto width = static_cast<std::uint32_t>(context.scene->width);
    const auto height = static_cast<std::uint32_t>(context.scene->height);
    context.preInputBuffer = std::make_shared<MotionFrame>(width, height, f);
    const std::uint64_t owner = ownerOf(this);
    worker->postObjectTask([owner, width, height, f] { prepareTrail(owner, width, height, f); });

    const bool anchorsKept = context.resourceCache != nullptr && !afterimage.value;
    for (std::int32_t i = n - 1; i >= 0; --i) {
        const double t = std::clamp(position - i * a, first, last);
        if (context.frameBuffer) {
            worker->renderSceneAtTime(*context.scene, t, context.layer - 1,
                                      i == 0 && anchorsKept ? context.anchors : nullptr,
                                      [owner, width, height, f](Media::RenderBuffer* frame) {
                                          const auto trail = trailOf(owner, width, height);
                                          if (!trail) {
                                              System::Log::warn("Effect::MotionBlurFilter::preInputVideo",
                                                                "no motion frame buffer");
                                              return;
                                          }
                                          blendIntoTrail(*trail, *frame->copyToResourceBuffer(true), f);
                                      });
            continue;
        }
        Render::RenderVideoTargetObject copy(context);
        copy.frame = static_cast<std::int32_t>(t);
        copy.time = t;
        copy.anchors = nullptr;
        worker->renderingTargetObject(copy, firstMemberOf(context));
    }
    if (context.frameBuffer && anchorsKept && context.deferredList != nullptr) {
        // The renders drew the objects waiting for the camera already.
        context.deferredList->clear();
    }
}

void MotionBlurFilter::execute(Render::RenderVideoTargetObject& context, Media::ResourceBuffer& image,
                               Media::ResourceBuffer& trail)
{
    auto* frame = dynamic_cast<MotionFrame*>(context.preInputBuffer.get());
    if (frame == nullptr || !frame->buffer) {
        System::Log::warn("Effect::MotionBlurFilter::execute", "no motion offscreen buffer");
        return;
    }
    Media::ResourceBuffer& offscreen = *frame->buffer;
    offscreen.clear(kTransparent);
    drawAsFirstMember(context, offscreen, image);
    blendIntoTrail(trail, offscreen, frame->factor);
}

std::unique_ptr<Media::ResourceBuffer> MotionBlurFilter::filterVideo(Render::RenderVideoTargetObject& context,
                                                                     std::unique_ptr<Media::ResourceBuffer>&& image)
{
    if (suspended || !(interval.getValue(context) > 0.0)) {
        return std::move(image);
    }
    const std::shared_ptr<Media::ResourceBuffer> trail = findTrail(context);
    if (!trail) {
        System::Log::warn("Effect::MotionBlurFilter::filterVideo", "no motion frame buffer");
        return std::move(image);
    }
    if (context.targetObjectRender) {
        execute(context, *image, *trail);
        return nullptr;
    }
    if (context.frameBuffer) {
        return trail->clone();
    }
    if (!context.pixelExact) {
        context.callOutputAnchors(static_cast<std::int32_t>(image->width), static_cast<std::int32_t>(image->height));
    }
    if (afterimage.value) {
        // The object sharp over its trail.
        drawAsFirstMember(context, *trail, *image);
    }
    const float alpha = context.view.alpha;
    context.view.resetPlacement();
    context.view.alpha = alpha;
    context.pixelExact = true;
    context.placementChanged = true;
    return trail->clone();
}

}  // namespace Effect
