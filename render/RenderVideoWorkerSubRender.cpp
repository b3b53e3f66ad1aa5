// The sub-renders of the video worker: scenes drawn inside a frame task for
// the effects of that frame.
#include "render/RenderVideoWorker.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/WorkerThread.h"
#include "effect/EffectBase.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/ResourceCache.h"
#include "render/VideoRenderSection.h"

namespace Render {

namespace {

// As maxLayer this shuts no layer out, since no 32-bit layer number exceeds it.
constexpr std::int32_t kEveryLayer = std::numeric_limits<std::int32_t>::max();

// When the section fails, its posted tasks still draw into the target and may
// use the cache: both stay alive until the object thread has passed them.
class KeepUntilPassed {
public:
    KeepUntilPassed(RenderVideoWorker& worker, std::shared_ptr<Media::RenderBuffer> target,
                    std::shared_ptr<ResourceCache> cache)
        : worker_(worker), target_(std::move(target)), cache_(std::move(cache))
    {
    }
    // Runs on the way out of a failed render. The task posted here queues behind those the section
    // has already posted, so the pointers it holds are let go only after them.
    ~KeepUntilPassed()
    {
        if (!armed) {
            return;
        }
        // An exception leaving a destructor would end the program, so a failed post is only
        // logged.
        try {
            // The body is empty because the captures do the work: destroying the task releases
            // target and cache.
            worker_.postObjectTask([target = std::move(target_), cache = std::move(cache_)] {});
        } catch (const std::exception& e) {
            System::Log::error("Render::RenderVideoWorker::renderSceneImage", "%s", e.what());
        }
    }
    KeepUntilPassed(const KeepUntilPassed&) = delete;
    KeepUntilPassed& operator=(const KeepUntilPassed&) = delete;

    // True until the section has closed normally; from then on the caller's own last task holds
    // the pointers and the destructor has nothing to post.
    bool armed = true;

private:
    RenderVideoWorker& worker_;
    std::shared_ptr<Media::RenderBuffer> target_;
    std::shared_ptr<ResourceCache> cache_;
};

}  // namespace

RenderVideoWorker::RenderingBuffer::RenderingBuffer(Media::Direct3DService& direct3D)
    : Media::RenderBuffer(direct3D.pixelFormat, direct3D.sampleDesc.count, direct3D.sampleDesc.quality)
{
}

// Allocates the buffer at once, so it exists from construction on.
RenderVideoWorker::RenderingResourceBuffer::RenderingResourceBuffer(std::uint32_t width, std::uint32_t height)
    : buffer(std::make_unique<Media::ResourceBuffer>(width, height))
{
}

// Defined here because deleting through the unique_ptr needs the complete ResourceBuffer type,
// which this file includes.
RenderVideoWorker::RenderingResourceBuffer::~RenderingResourceBuffer() = default;

// Guards the calls that must start on the render thread: on any other thread it throws, with place
// naming the caller in the error.
void RenderVideoWorker::requireRenderThread(const char* place) const
{
    if (!thread_->isCurrentThread()) {
        throw System::makeException(place, "not on the render thread.");
    }
}

// Returns once the work is queued. The picture reaches the callback later, on the object thread,
// as a copy in an ImageBuffer.
void RenderVideoWorker::renderSceneImage(Edit::Scene& scene, std::int32_t frame, const SceneImageCallback& callback)
{
    auto target = std::make_shared<Media::RenderBuffer>(direct3D_.pixelFormat, direct3D_.sampleDesc.count,
                                                        direct3D_.sampleDesc.quality);
    // A negative size counts as 0. Cast directly, -1 would become 18446744073709551615, a capacity
    // the cache would never reach.
    auto cache = std::make_shared<ResourceCache>(static_cast<std::uint64_t>(std::max(temporaryImageCacheSize, 0)));
    // Declared before the section so that, when the section throws, this is destroyed after it and
    // while still armed.
    KeepUntilPassed keep(*this, target, cache);
    { VideoRenderSection section(*this, scene, frame, *target, cache.get(), nullptr, kEveryLayer, false, 0.0); }
    keep.armed = false;
    // Queued after the section's tasks, so the copy sees the finished drawing; the captures keep
    // target and cache alive until then.
    postObjectTask([target, cache, callback] { callback(target->copyToImageBuffer()); });
}

// Hands the target back while its drawing tasks may still be waiting, so its content is ready only
// for work that the object thread runs after them.
std::shared_ptr<RenderVideoWorker::RenderingBuffer> RenderVideoWorker::renderSceneBuffer(Edit::Scene& scene,
                                                                                         std::int32_t frame,
                                                                                         double time,
                                                                                         std::int32_t maxLayer)
{
    requireRenderThread("Render::RenderVideoWorker::renderSceneBuffer");
    auto target = std::make_shared<RenderingBuffer>(direct3D_);
    auto cache = std::make_shared<ResourceCache>(static_cast<std::uint64_t>(std::max(temporaryImageCacheSize, 0)));
    KeepUntilPassed keep(*this, target, cache);
    { VideoRenderSection section(*this, scene, frame, *target, cache.get(), nullptr, maxLayer, true, time); }
    keep.armed = false;
    // Nothing is left to draw; the task only carries the cache and target past the section's
    // tasks, even if the caller drops the returned pointer early.
    postObjectTask([target, cache] {});
    return target;
}

void RenderVideoWorker::renderSceneAtTime(Edit::Scene& scene, double time, std::int32_t maxLayer,
                                          Anchor::AnchorList* anchorList, const SceneBufferCallback& callback)
{
    requireRenderThread("Render::RenderVideoWorker::renderSceneAtTime");
    // The cast drops the fraction: time 12.75 gives frame 12, while the section still receives
    // 12.75 as its exact time.
    const auto frame = static_cast<std::int32_t>(time);
    auto target = std::make_shared<RenderingBuffer>(direct3D_);
    auto cache = std::make_shared<ResourceCache>(static_cast<std::uint64_t>(std::max(temporaryImageCacheSize, 0)));
    KeepUntilPassed keep(*this, target, cache);
    { VideoRenderSection section(*this, scene, frame, *target, cache.get(), anchorList, maxLayer, true, time); }
    keep.armed = false;
    // The callback gets a plain pointer that is sure to be valid only during the call, as the
    // task's capture is what keeps the target alive.
    postObjectTask([target, cache, callback] { callback(target.get()); });
}

// Renders another object's chain from inside a render. The chain is prepared here on the render
// thread and only its run is posted to the object thread.
void RenderVideoWorker::renderingTargetObject(const RenderVideoTargetObject& context,
                                              const std::shared_ptr<Edit::Object>& object)
{
    constexpr const char* kPlace = "Render::RenderVideoWorker::renderingTargetObject";
    requireRenderThread(kPlace);
    // The flag is set on the copy below, so a chain started here cannot start a further one: an
    // object that renders itself stops at the first repeat instead of looping.
    if (context.targetObjectRender) {
        System::Log::warn(kPlace, "recursive rendering object. layer=%d frame=%d", context.layer, context.frame);
        return;
    }
    // Working on a copy leaves the caller's current object and flag as they were, and gives the
    // posted task a context that outlives this call.
    auto copy = std::make_shared<RenderVideoTargetObject>(context);
    copy->targetObjectRender = true;
    // Must come before the steps below, since section time and chain are worked out for the
    // current object.
    copy->object = object;
    copy->updateSectionTime();
    copy->buildObjectChain(Effect::EffectMedia::Video);
    copy->buildGroupChain();
    copy->preInputVideo();
    postObjectTask([copy] { copy->runChain(); });
}

}  // namespace Render
