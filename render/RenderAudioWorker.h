#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>

#include "core/SyncEvent.h"
#include "media/AudioBuffer.h"
#include "render/RenderVideoTargetObject.h"
#include "render/RenderWorkerBase.h"

namespace Edit {
class EditService;
class Scene;
}  // namespace Edit

namespace Worker {
class WorkerThread;
}

namespace Render {

// Called on "RenderAudioWorker" once the block of the frame is mixed.
using AudioCallback = std::function<void(std::int32_t frame, Media::AudioBuffer& block)>;
// Called on "RenderObjectWorkerAudio" with a scene's one-second block.
using SceneAudioBlockCallback = std::function<void(std::shared_ptr<Media::AudioBlockBuffer> block)>;

// Renders the audio block of a frame on "RenderAudioWorker"; the chains run on
// "RenderObjectWorkerAudio". Blocks that a frame in progress asks for are
// rendered on "RenderAudioBufferWorker", which takes no lock: the frame's own
// read section covers them, so a writer waiting for the lock cannot hold them
// up behind an audio task.
class RenderAudioWorker : public RenderWorkerBase {
public:
    static constexpr int kObjectQueueLimit = 10;

    // A block rendered for a requester that waits for it.
    class RenderingBuffer : public PreInputBuffer {
    public:
        // Blocks until every object of the block was mixed; the requester keeps
        // its read section meanwhile. Also returns when the task was dropped (the
        // worker stopped): the block is then silent or empty.
        bool wait();

        Media::AudioBuffer block;
        Sync::Event event;
    };

    explicit RenderAudioWorker(Edit::EditService& edit);
    ~RenderAudioWorker();
    RenderAudioWorker(const RenderAudioWorker&) = delete;
    RenderAudioWorker& operator=(const RenderAudioWorker&) = delete;

    // Returns at once; only a key-1 request replaces queued ones of its key.
    void requestRenderingAudio(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                               const AudioCallback& callback);
    // For effects while a frame is rendered: returns at once. The caller holds a
    // read section until it has waited for the buffer.
    std::shared_ptr<RenderingBuffer> requestRenderingBuffer(Edit::Scene& scene, std::int32_t frame);
    // Builds the scene's samples block × R … block × R + R − 1 on the calling
    // thread, which holds a read section; the callback runs on the object thread
    // after the last copy. Samples past the scene's end stay silent.
    void createSceneAudioBlock(Edit::Scene& scene, std::int32_t blockIndex, const SceneAudioBlockCallback& callback);
    // Runs the audio section on the calling thread with the keys of that thread;
    // the block is complete once the object thread has run what it posted.
    void renderSection(Edit::Scene& scene, std::int32_t frame, Media::AudioBuffer& block);

    // Runs the task on "RenderObjectWorkerAudio" inside the block's read section.
    void postObjectTask(std::function<void()> task);
    void waitObjectIdle();
    void cancelRequests(RenderTaskType type);
    void stop();

    Worker::WorkerThread& getThread() { return *thread_; }
    Worker::WorkerThread& getObjectThread() { return *objectThread_; }
    Worker::WorkerThread& getBufferThread() { return *bufferThread_; }

    // The keys of the sections open on the calling thread: the worker's on
    // "RenderAudioWorker", the buffer thread's own there, else the thread's.
    std::unordered_set<std::int32_t>& activeSceneKeysOfThisThread();

private:
    void runAudioTask(std::int32_t sceneIndex, std::int32_t frame, const AudioCallback& callback);

    Edit::EditService& edit_;
    std::unordered_set<std::int32_t> bufferSceneKeys_;
    std::unique_ptr<Worker::WorkerThread> thread_;
    std::unique_ptr<Worker::WorkerThread> objectThread_;
    std::unique_ptr<Worker::WorkerThread> bufferThread_;
};

}  // namespace Render
