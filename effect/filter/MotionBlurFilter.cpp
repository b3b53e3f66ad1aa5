#include "effect/filter/MotionBlurFilter.h"

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <utility>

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
#include "render/SectionObjects.h"
#include "render/SubFramePictures.h"
#include "render/VramCache.h"

namespace Effect {

namespace {

// The operations this class takes part in, and which of them have a body yet.
constexpr OperationTable::Row kRows[] = {{"preInputVideo", true}, {"filterVideo", true}};
constexpr OperationTable kOperations{"Effect::MotionBlurFilter", kRows};

// source x (1 - k) + destination x k, k the blend factor given with the draw.
constexpr std::size_t kBlendTrail = 21;
// destination x (1 - source alpha).
constexpr std::size_t kBlendFade = 9;
constexpr float kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// The smallest scale the trail's texture is kept at: the texture's values stay within 16 times
// the picture's, far inside the half floats' range at every factor.
constexpr float kLeastScale = 1.0f / 16.0f;

}  // namespace

// scale x texture = the trail's picture. Blending a sub-frame, trail x f + sub-frame x (1 - f),
// becomes scale x f and the sub-frame added at (1 - f) / (scale x f), over the object's area only.
struct MotionBlurFilter::TrailScale {
    float scale = 1.0f;
};

namespace {

// The frame's factor, kept for the sub-renders it queued whatever a later pre-input pass stores
// in the instance, the off-screen picture of a sub-render whose triangles may overlap, and the
// input's picture passed from one sub-render to the next.
class MotionFrame final : public Render::PreInputBuffer, public Render::SubFramePictures {
public:
    MotionFrame(const MotionBlurFilter& owner, std::uint32_t width, std::uint32_t height, float factor,
                std::shared_ptr<MotionBlurFilter::TrailScale> scale)
        : owner(owner), factor(factor), scale(std::move(scale)), width(width), height(height)
    {
    }
    Media::ResourceBuffer& offscreen()
    {
        if (!picture) {
            picture = std::make_unique<Media::ResourceBuffer>(width, height);
        }
        return *picture;
    }
    const MotionBlurFilter& owner;
    const float factor;
    const std::shared_ptr<MotionBlurFilter::TrailScale> scale;

private:
    const std::uint32_t width;
    const std::uint32_t height;
    std::unique_ptr<Media::ResourceBuffer> picture;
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
void prepareTrail(std::uint64_t owner, std::uint32_t width, std::uint32_t height, float factor,
                  MotionBlurFilter::TrailScale& scale)
{
    Cache::VramCache* vram = vramCache();
    if (vram == nullptr) {
        return;
    }
    const std::shared_ptr<Media::ResourceBuffer> trail = vram->findWorkResource(owner, width, height);
    if (!trail) {
        vram->createWorkResource(owner, width, height);
        scale.scale = 1.0f;
    } else if (factor <= 0.0f) {
        trail->clear(kTransparent);
        scale.scale = 1.0f;
    }
}

// The texture times k, in place.
void scaleTexture(Media::ResourceBuffer& trail, float k)
{
    if (k == 1.0f) {
        return;
    }
    if (!(k > 0.0f)) {
        trail.clear(kTransparent);
        return;
    }
    Resource::ShaderResources& resources = Resource::ShaderResources::get();
    const float fade[4] = {0.0f, 0.0f, 0.0f, 1.0f - k};
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    d3d.context->updateSubresource(resources.set->sharedConstantBuffer, fade);
    resources.set->fillColorShader.draw(trail, resources.set->sharedConstantBuffer,
                                        resources.blendStates.state(kBlendFade));
}

// The texture made the trail's picture itself.
void settle(Media::ResourceBuffer& trail, MotionBlurFilter::TrailScale& scale)
{
    scaleTexture(trail, scale.scale);
    scale.scale = 1.0f;
}

// The weight a sub-frame is added at for the trail factor f, the scale moved on.
float addedWeight(Media::ResourceBuffer& trail, MotionBlurFilter::TrailScale& scale, float f)
{
    const float kept = scale.scale * f;
    if (kept < kLeastScale) {
        scaleTexture(trail, kept);
        scale.scale = 1.0f;
        return 1.0f - f;
    }
    scale.scale = kept;
    return (1.0f - f) / kept;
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

// Whether filter is the first the chain runs, so that the picture it is given is the input's own.
bool firstFilterOf(const Render::RenderVideoTargetObject& context, const EffectBase& filter)
{
    if (!context.chain) {
        return false;
    }
    for (const auto& member : *context.chain) {
        for (const auto& effect : member->effects.list) {
            if (effect->kind == EffectKind::Filter && Render::isVideo(effect->media) && !effect->disable) {
                return effect.get() == &filter;
            }
        }
    }
    return false;
}

}  // namespace

MotionBlurFilter::MotionBlurFilter()
    : EffectBase(L"モーションブラー", EffectKind::Filter, EffectMedia::Video, L"ぼかし"),
      trailScale(std::make_shared<TrailScale>())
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
    context.preInputBuffer = std::make_shared<MotionFrame>(*this, width, height, f, trailScale);
    const std::uint64_t owner = ownerOf(this);
    worker->postObjectTask([owner, width, height, f, scale = trailScale] {
        prepareTrail(owner, width, height, f, *scale);
    });

    const bool anchorsKept = context.resourceCache != nullptr && !afterimage.value;
    for (std::int32_t i = n - 1; i >= 0; --i) {
        const double t = std::clamp(position - i * a, first, last);
        if (context.frameBuffer) {
            worker->renderSceneAtTime(*context.scene, t, context.layer - 1,
                                      i == 0 && anchorsKept ? context.anchors : nullptr,
                                      [owner, width, height, f, scale = trailScale](Media::RenderBuffer* frame) {
                                          const auto trail = trailOf(owner, width, height);
                                          if (!trail) {
                                              System::Log::warn("Effect::MotionBlurFilter::preInputVideo",
                                                                "no motion frame buffer");
                                              return;
                                          }
                                          settle(*trail, *scale);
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
    if (frame == nullptr) {
        System::Log::warn("Effect::MotionBlurFilter::execute", "no motion offscreen buffer");
        return;
    }
    if (context.vertexList) {
        // Triangles of the object's own may overlap: drawn over a cleared picture, then blended whole.
        Media::ResourceBuffer& offscreen = frame->offscreen();
        offscreen.clear(kTransparent);
        drawAsFirstMember(context, offscreen, image);
        settle(trail, *frame->scale);
        blendIntoTrail(trail, offscreen, frame->factor);
        return;
    }
    addAsFirstMember(context, trail, image, addedWeight(trail, *frame->scale, frame->factor));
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
        auto* frame = dynamic_cast<MotionFrame*>(context.preInputBuffer.get());
        if (frame != nullptr && &frame->owner == this && firstFilterOf(context, *this)) {
            // Only drawn from: the next sub-frame of the same source takes it again.
            frame->giveBack(std::move(image));
        }
        return nullptr;
    }
    settle(*trail, *trailScale);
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
