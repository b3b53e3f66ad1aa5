#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "render/RenderWorkerBase.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit

namespace Media {
class AudioBuffer;
}

namespace Worker {
class WorkerThread;
}

namespace Render {

// Called on "RenderAudioWorker" once the block of the frame is mixed.
using AudioCallback = std::function<void(std::int32_t frame, Media::AudioBuffer& block)>;

// Renders the audio block of a frame on "RenderAudioWorker"; the chains run on
// "RenderObjectWorkerAudio".
class RenderAudioWorker : public RenderWorkerBase {
public:
    static constexpr int kObjectQueueLimit = 10;

    explicit RenderAudioWorker(Edit::EditService& edit);
    ~RenderAudioWorker();
    RenderAudioWorker(const RenderAudioWorker&) = delete;
    RenderAudioWorker& operator=(const RenderAudioWorker&) = delete;

    // Returns at once; only a key-1 request replaces queued ones of its key.
    void requestRenderingAudio(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                               const AudioCallback& callback);

    // Runs the task on "RenderObjectWorkerAudio" inside the block's read section.
    void postObjectTask(std::function<void()> task);
    void waitObjectIdle();
    void cancelRequests(RenderTaskType type);
    void stop();

    Worker::WorkerThread& getThread() { return *thread_; }
    Worker::WorkerThread& getObjectThread() { return *objectThread_; }

private:
    void runAudioTask(std::int32_t sceneIndex, std::int32_t frame, const AudioCallback& callback);
    // The audio render section: a silent block of the frame's sample count.
    void renderSection(Edit::Scene& scene, std::int32_t frame, Media::AudioBuffer& block);

    Edit::EditService& edit_;
    std::unique_ptr<Worker::WorkerThread> thread_;
    std::unique_ptr<Worker::WorkerThread> objectThread_;
};

}  // namespace Render
