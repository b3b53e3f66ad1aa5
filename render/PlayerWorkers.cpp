/*
 * Drives the video and audio render workers through the PlayerWorkers interface by passing
 * requests, queue counts and cancellations on to the matching worker. The adapter holds both
 * workers by reference, so they have to outlive the object that makePlayerWorkers returns.
 */
#include "render/PlayerWorkers.h"

#include "core/WorkerThread.h"

namespace Render {

namespace {

class ServiceWorkers final : public PlayerWorkers {
public:
    ServiceWorkers(RenderVideoWorker& video, RenderAudioWorker& audio) : video_(video), audio_(audio) {}

    void requestFrame(RenderTaskType mode, std::int32_t sceneIndex, std::int32_t frame,
                      const FrameCallback& callback) override
    {
        video_.requestRenderingFrame(mode, sceneIndex, frame, callback);
    }
    void requestAudio(RenderTaskType mode, std::int32_t sceneIndex, std::int32_t frame,
                      const AudioCallback& callback) override
    {
        audio_.requestRenderingAudio(mode, sceneIndex, frame, callback);
    }
    std::size_t queuedVideoTasks() override { return video_.getThread().getQueueCount(); }
    std::size_t queuedAudioTasks() override { return audio_.getThread().getQueueCount(); }
    void cancelVideo(RenderTaskType mode) override
    {
        // Cancelling first spares waitIdle the mode's queued tasks; in the reverse order they
        // would be rendered before the wait ended. cancelAudio keeps the same order.
        video_.cancelRequests(mode);
        video_.getThread().waitIdle();
    }
    void cancelAudio(RenderTaskType mode) override
    {
        audio_.cancelRequests(mode);
        audio_.getThread().waitIdle();
    }
    void setPlaybackFrame(std::int32_t frame) override { video_.playbackFrame.store(frame); }

private:
    RenderVideoWorker& video_;
    RenderAudioWorker& audio_;
};

}  // namespace

std::unique_ptr<PlayerWorkers> makePlayerWorkers(RenderVideoWorker& video, RenderAudioWorker& audio)
{
    return std::make_unique<ServiceWorkers>(video, audio);
}

}  // namespace Render
