#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace Render {

// The render workers as the player drives them; tests put a fake in.
class PlayerWorkers {
public:
    virtual ~PlayerWorkers() = default;
    virtual void requestFrame(RenderTaskType mode, std::int32_t sceneIndex, std::int32_t frame,
                              const FrameCallback& callback) = 0;
    virtual void requestAudio(RenderTaskType mode, std::int32_t sceneIndex, std::int32_t frame,
                              const AudioCallback& callback) = 0;
    // Tasks waiting in the main threads' queues.
    virtual std::size_t queuedVideoTasks() = 0;
    virtual std::size_t queuedAudioTasks() = 0;
    // Drops the mode's queued tasks and waits until the thread is idle: no
    // callback of the mode runs afterwards.
    virtual void cancelVideo(RenderTaskType mode) = 0;
    virtual void cancelAudio(RenderTaskType mode) = 0;
    // Playback tasks below this frame are skipped by the video worker.
    virtual void setPlaybackFrame(std::int32_t frame) = 0;
};

// The render service's two workers.
std::unique_ptr<PlayerWorkers> makePlayerWorkers(RenderVideoWorker& video, RenderAudioWorker& audio);

}  // namespace Render
