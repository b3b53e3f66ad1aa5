/*
 * Queues frame requests on one thread and draws each frame with the help of a second. The frame
 * task opens a read section, creates the frame buffer and cache, and builds a section whose
 * drawing reaches the object thread through postObjectTask. The frame's callback goes last into
 * that same queue, so it sees the finished image. A scope guard then waits until the object thread
 * is idle, because the queued tasks refer to locals of the frame task. So one frame ends on both
 * threads before the next begins.
 */
#include "render/RenderVideoWorker.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "core/SettingService.h"
#include "core/WorkerThread.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "project/EditService.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "core/CacheService.h"
#include "core/Singleton.h"
#include "render/MediaCacheHooks.h"
#include "render/ResourceCache.h"
#include "render/RenderService.h"
#include "render/VramCache.h"
#include "render/VideoRenderSection.h"

namespace Render {

namespace {

constexpr const char* kPlace = "Render::RenderVideoWorker::requestRenderingFrame";

bool isPlayback(RenderTaskType type)
{
    return type == RenderTaskType::EditPlayback || type == RenderTaskType::ScenePlayback;
}

// Waits until the object thread has run everything queued so far when the
// scope ends, also while unwinding: no object task may outlive the buffers it
// draws into.
class ObjectIdleOnExit {
public:
    explicit ObjectIdleOnExit(RenderVideoWorker& worker) : worker_(worker) {}
    ~ObjectIdleOnExit()
    {
        // A destructor is noexcept by default, so an exception leaving it would end the process;
        // it is logged here instead.
        try {
            worker_.waitObjectIdle();
        } catch (const std::exception& e) {
            System::Log::error(kPlace, "%s", e.what());
        }
    }
    ObjectIdleOnExit(const ObjectIdleOnExit&) = delete;
    ObjectIdleOnExit& operator=(const ObjectIdleOnExit&) = delete;

private:
    RenderVideoWorker& worker_;
};

// Publishes the frame's read section in the slot for one scope and empties the slot also when the
// frame throws. It must be declared after the section it points to, so that the pointer is gone
// before the section closes.
class CurrentReadSection {
public:
    CurrentReadSection(Edit::ReadSection*& slot, Edit::ReadSection& section) : slot_(slot) { slot_ = &section; }
    ~CurrentReadSection() { slot_ = nullptr; }
    CurrentReadSection(const CurrentReadSection&) = delete;
    CurrentReadSection& operator=(const CurrentReadSection&) = delete;

private:
    Edit::ReadSection*& slot_;
};

}  // namespace

// The mask's colour channels are multiplied by its alpha once here: (1, 0.5, 0, 0.5) is kept as
// (0.5, 0.25, 0, 0.5).
RenderVideoWorker::RenderVideoWorker(Media::Direct3DService& direct3D, Edit::EditService& edit,
                                     std::int32_t temporaryImageCacheSize,
                                     const std::array<float, 4>& clippingObjectMask)
    : temporaryImageCacheSize(temporaryImageCacheSize),
      clippingObjectMask{clippingObjectMask[0] * clippingObjectMask[3], clippingObjectMask[1] * clippingObjectMask[3],
                         clippingObjectMask[2] * clippingObjectMask[3], clippingObjectMask[3]},
      direct3D_(direct3D), edit_(edit), storage_(section, Setting::getUserSettingStore()),
      thread_(std::make_unique<Worker::WorkerThread>("RenderVideoWorker")),
      objectThread_(std::make_unique<Worker::WorkerThread>("RenderObjectWorkerVideo"))
{
    objectThread_->slots.setMax(kObjectQueueLimit);
}

RenderVideoWorker::~RenderVideoWorker()
{
    // Both threads must stop before any member goes. Left to member destruction, objectThread_,
    // declared last, would be released before thread_, whose frame task still posts to it.
    stop();
}

void RenderVideoWorker::stop()
{
    // The render thread goes first because a running frame task posts object tasks and waits for
    // them.
    thread_->stop();
    objectThread_->stop();
}

void RenderVideoWorker::requestRenderingFrame(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                                              const FrameCallback& callback)
{
    const auto key = static_cast<std::int32_t>(type);
    if (type == RenderTaskType::EditPreview || type == RenderTaskType::ScenePreview) {
        // With stills 10, 11 and 12 of one type requested while another frame renders, only 12
        // stays queued. The other still type has its own key and keeps its request.
        thread_->cancelTasks(key);
    }
    // The callback is captured by value, since the caller's may be gone when the task runs.
    thread_->addTask(key, loggedOnly(thread_->getName(), [this, type, sceneIndex, frame, callback] {
                         runFrameTask(type, sceneIndex, frame, callback);
                     }));
}

void RenderVideoWorker::postObjectTask(std::function<void()> task)
{
    objectThread_->addTask(0, inFrameSection(loggedOnly(objectThread_->getName(), std::move(task))));
}

void RenderVideoWorker::waitObjectIdle()
{
    objectThread_->waitIdle();
}

void RenderVideoWorker::cancelRequests(RenderTaskType type)
{
    thread_->cancelTasks(static_cast<std::int32_t>(type));
}

void RenderVideoWorker::runFrameTask(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                                     const FrameCallback& callback)
{
    // Tested when the task starts, not when it is queued: with playbackFrame at 120, a queued
    // frame 118 is skipped and 120 is rendered.
    if (isPlayback(type) && frame < playbackFrame.load(std::memory_order_relaxed)) {
        return;
    }
    const Cache::SceneNameMark names(Cache::SceneNameMark::now());
    RenderService::dropSceneImagesBefore(type, sceneIndex);
    System::PerformanceCounter counter;
    counter.start();
    // Returns only after the object thread is idle, so the measured time includes the drawing and
    // the callback.
    renderFrame(type, sceneIndex, frame, callback);
    counter.stop();
    System::Log::verbose(kPlace, "rendered video frame [%d](%d) %1.3lf ms", frame, sceneIndex, counter.time());
}

void RenderVideoWorker::renderFrame(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                                    const FrameCallback& callback)
{
    // Released in reverse: the resource cache, the frame buffer, then the read section.
    Edit::ReadSection read = edit_.getReadSection();
    CurrentReadSection current(currentReadSection_, read);
    const std::shared_ptr<Edit::Scene> scene = edit_.findSceneOrThrow(sceneIndex);
    checkSceneSettings(*scene);
    if (auto* caches = System::Singleton<Cache::CacheService>::getInstance()) {
        if (auto* vram = caches->getVramCache()) {
            vram->rollFrame();
        }
    }
    auto frameBuffer = std::make_unique<Media::RenderBuffer>(direct3D_.pixelFormat, direct3D_.sampleDesc.count,
                                                             direct3D_.sampleDesc.quality);
    // A negative size counts as 0; cast directly, −1 would become the largest 64-bit value.
    ResourceCache cache(static_cast<std::uint64_t>(std::max(temporaryImageCacheSize, 0)));
    // Needs no lock: the previous frame waited for the object tasks that used the list.
    anchors.clear();
    activeSceneKeys().clear();
    // Declared after the buffer and the cache so that its wait comes before their release.
    ObjectIdleOnExit idle(*this);
    {
        VideoRenderSection section(*this, *scene, frame, *frameBuffer, &cache,
                                   type == RenderTaskType::EditPreview ? &anchors : nullptr,
                                   std::numeric_limits<std::int32_t>::max(), false, 0.0);
    }
    Media::RenderBuffer& image = *frameBuffer;
    // Capturing by reference works only because idle waits for this task before the frame's locals
    // go.
    postObjectTask([this, frame, &image, &callback] { callback(frame, image, anchors); });
}

}  // namespace Render
