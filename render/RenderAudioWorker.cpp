/*
 * Turns requests for scene audio into queued work on three threads: two walk the layers of a
 * scene, and the third runs the object tasks they post. A frame request takes the read section,
 * walks the scene, waits until the object thread is idle and then hands the block to its callback.
 * A buffer request returns at once with an event that is set behind the object tasks of its block.
 * Sections find their scene keys through a thread-local pointer, so the same walking code works
 * with a different set on each thread.
 */
#include "render/RenderAudioWorker.h"

#include <exception>
#include <utility>

#include "core/Log.h"
#include "core/WorkerThread.h"
#include "project/EditService.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "render/AudioRenderSection.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderService.h"
#include "render/VideoRenderSection.h"

namespace Render {

namespace {

constexpr const char* kPlace = "Render::RenderAudioWorker::requestRenderingAudio";
constexpr const char* kBlockPlace = "Render::RenderAudioWorker::createSceneAudioBlock";

// The key set the sections of this thread use; set for the length of a task
// of the worker's own threads.
thread_local std::unordered_set<std::int32_t>* threadKeys = nullptr;

// A nested scope puts back the set of the enclosing one, not null.
class ThreadKeysScope {
public:
    explicit ThreadKeysScope(std::unordered_set<std::int32_t>& keys) : saved_(threadKeys) { threadKeys = &keys; }
    ~ThreadKeysScope() { threadKeys = saved_; }
    ThreadKeysScope(const ThreadKeysScope&) = delete;
    ThreadKeysScope& operator=(const ThreadKeysScope&) = delete;

private:
    std::unordered_set<std::int32_t>* saved_;
};

// Sets the buffer's event when the last holder lets go: after the final
// object-thread task, or when the task was dropped unrun.
class BufferCompletion {
public:
    explicit BufferCompletion(std::shared_ptr<RenderAudioWorker::RenderingBuffer> buffer) : buffer_(std::move(buffer))
    {
    }
    ~BufferCompletion()
    {
        // An exception that left a destructor would end the program, so it goes to the log
        // instead.
        try {
            buffer_->event.set();
        } catch (const std::exception& e) {
            System::Log::error("Render::RenderAudioWorker::requestRenderingBuffer", "%s", e.what());
        }
    }
    BufferCompletion(const BufferCompletion&) = delete;
    BufferCompletion& operator=(const BufferCompletion&) = delete;

private:
    std::shared_ptr<RenderAudioWorker::RenderingBuffer> buffer_;
};

}  // namespace

// The result is true on every return, so it cannot tell a mixed block from one whose task was
// dropped.
bool RenderAudioWorker::RenderingBuffer::wait()
{
    event.wait();
    return true;
}

// bufferSceneKeys_ is declared ahead of the threads and so is destroyed after them; the tasks of
// the buffer thread use it by reference.
RenderAudioWorker::RenderAudioWorker(Edit::EditService& edit)
    : edit_(edit), bufferSceneKeys_(8), thread_(std::make_unique<Worker::WorkerThread>("RenderAudioWorker")),
      objectThread_(std::make_unique<Worker::WorkerThread>("RenderObjectWorkerAudio")),
      bufferThread_(std::make_unique<Worker::WorkerThread>("RenderAudioBufferWorker"))
{
    bufferSceneKeys_.max_load_factor(1.0f);
    objectThread_->slots.setMax(kObjectQueueLimit);
}

RenderAudioWorker::~RenderAudioWorker()
{
    stop();
}

void RenderAudioWorker::stop()
{
    // The two layer-walking threads post to the object thread: they stop first.
    thread_->stop();
    bufferThread_->stop();
    objectThread_->stop();
}

std::unordered_set<std::int32_t>& RenderAudioWorker::activeSceneKeysOfThisThread()
{
    // The set of an open ThreadKeysScope wins; a thread without one gets a set that lives as long
    // as the thread.
    if (threadKeys != nullptr) {
        return *threadKeys;
    }
    thread_local std::unordered_set<std::int32_t> own(8);
    return own;
}

void RenderAudioWorker::requestRenderingAudio(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                                              const AudioCallback& callback)
{
    const auto key = static_cast<std::int32_t>(type);
    if (type == RenderTaskType::EditPreview) {
        thread_->cancelTasks(key);
    }
    thread_->addTask(key, loggedOnly(thread_->getName(), [this, type, sceneIndex, frame, callback] {
                         // Taken when the task starts to run, not when the request is made.
                         const Cache::SceneNameMark names(Cache::SceneNameMark::now());
                         RenderService::dropSceneAudioBefore(type, sceneIndex);
                         // renderSection asks activeSceneKeysOfThisThread for its keys; this scope
                         // makes the answer the worker's set.
                         ThreadKeysScope scope(activeSceneKeys());
                         runAudioTask(sceneIndex, frame, callback);
                     }));
}

std::shared_ptr<RenderAudioWorker::RenderingBuffer> RenderAudioWorker::requestRenderingBuffer(Edit::Scene& scene,
                                                                                              std::int32_t frame)
{
    auto buffer = std::make_shared<RenderingBuffer>();
    // The walking task and the posted object task share this holder, so the event is set when the
    // last of them is destroyed, whether it ran or not.
    auto completion = std::make_shared<BufferCompletion>(buffer);
    // A plain pointer: the caller's read section has to keep the scene in place until the wait is
    // over.
    Edit::Scene* const target = &scene;
    auto task = [this, buffer, completion, target, frame] {
        ThreadKeysScope scope(bufferSceneKeys_);
        bufferSceneKeys_.clear();
        // The completion rides behind the section's tasks, also when it fails.
        struct PostCompletion {
            RenderAudioWorker& worker;
            std::shared_ptr<BufferCompletion> completion;
            // Runs once renderSection has returned or thrown. The section's tasks are queued by
            // then, so the completion lands behind them.
            ~PostCompletion()
            {
                try {
                    worker.postObjectTask([done = std::move(completion)] {});
                } catch (const std::exception& e) {
                    System::Log::error("Render::RenderAudioWorker::requestRenderingBuffer", "%s", e.what());
                }
            }
        } post{*this, completion};
        renderSection(*target, frame, buffer->block);
    };
    bufferThread_->addTask(static_cast<std::int32_t>(RenderTaskType::Single),
                           inFrameSection(loggedOnly(bufferThread_->getName(), std::move(task))));
    return buffer;
}

void RenderAudioWorker::renderSection(Edit::Scene& scene, std::int32_t frame, Media::AudioBuffer& block)
{
    // Creating and destroying this local does the whole walk; nothing else is called on it.
    AudioRenderSection section(*this, activeSceneKeysOfThisThread(), scene, frame, block);
}

void RenderAudioWorker::createSceneAudioBlock(Edit::Scene& scene, std::int32_t blockIndex,
                                              const SceneAudioBlockCallback& callback)
{
    checkSceneSettings(scene);
    const std::int64_t rate = scene.audioRate;
    auto cacheBlock = std::make_shared<Media::AudioBlockBuffer>(nullptr, 0, 3, 32, 2);
    cacheBlock->resize(static_cast<std::int32_t>(rate), 2);
    // Keeps the samples silent that no frame fills, past the last frame of the scene or after an
    // early break.
    cacheBlock->clear();
    // Reused for every frame: the object thread copies a frame before the next clears it.
    auto scratch = std::make_shared<Media::AudioBuffer>();

    // A block may begin inside a frame. At 48000 Hz and 30000/1001 fps, block 1 begins at sample
    // 48000, which gives frame 29. If that frame spans samples 46446 to 48047, offset is 1554 and
    // count 1602, so filled grows by 48 and frame 30 goes on from there with offset 0.
    const std::int64_t first = std::int64_t(blockIndex) * rate;
    auto frame = static_cast<std::int32_t>(first * scene.videoRate / (rate * scene.videoScale));
    std::int64_t filled = 0;
    while (filled < rate && frame <= scene.layers.lastFrame) {
        renderSection(scene, frame, *scratch);
        const std::int64_t start = samplePosition(scene, frame);
        const std::int64_t offset = first + filled - start;
        const auto count = static_cast<std::int32_t>(samplePosition(scene, frame + 1) - start);
        // Equality only adds nothing and moves on to the next frame; a larger offset would make
        // filled shrink.
        if (offset > count) {
            System::Log::error(kBlockPlace, "invalid rendering sample position.");
            break;
        }
        const auto destination = static_cast<std::uint32_t>(filled);
        postObjectTask([cacheBlock, scratch, offset, count, destination] {
            // Checked inside the task, because the scratch block is complete only after the object
            // tasks posted ahead of this one.
            if (scratch->sampleCount != count) {
                System::Log::error("Render::RenderAudioWorker::createSceneAudioBlock::copy",
                                   "invalid rendering sample num.");
                return;
            }
            cacheBlock->copyFrom(destination, *scratch, static_cast<std::uint32_t>(offset),
                                 static_cast<std::uint32_t>(count));
        });
        filled += count - offset;
        ++frame;
    }
    // Posted last, so it runs behind the copies, also after an early break; the captured pointer
    // keeps the block alive until then.
    postObjectTask([cacheBlock, callback] { callback(cacheBlock); });
}

void RenderAudioWorker::postObjectTask(std::function<void()> task)
{
    objectThread_->addTask(0, inFrameSection(loggedOnly(objectThread_->getName(), std::move(task))));
}

void RenderAudioWorker::waitObjectIdle()
{
    objectThread_->waitIdle();
}

void RenderAudioWorker::cancelRequests(RenderTaskType type)
{
    thread_->cancelTasks(static_cast<std::int32_t>(type));
}

void RenderAudioWorker::runAudioTask(std::int32_t sceneIndex, std::int32_t frame, const AudioCallback& callback)
{
    // Declared outside the inner scope because object tasks write into it until IdleOnExit has
    // waited for them.
    Media::AudioBuffer block;
    {
        Edit::ReadSection read = edit_.getReadSection();
        // Runs before the read section closes, also while unwinding.
        struct IdleOnExit {
            RenderAudioWorker& worker;
            ~IdleOnExit()
            {
                try {
                    worker.waitObjectIdle();
                } catch (const std::exception& e) {
                    System::Log::error(kPlace, "%s", e.what());
                }
            }
        } idle{*this};
        const std::shared_ptr<Edit::Scene> scene = edit_.findSceneOrThrow(sceneIndex);
        checkSceneSettings(*scene);
        // Each frame starts with no section marked as open, whatever the frame before left behind.
        activeSceneKeys().clear();
        renderSection(*scene, frame, block);
    }
    // The read section is closed by now. A failure above leaves by exception, and the callback is
    // not called.
    callback(frame, block);
}

}  // namespace Render
