#include "render/RenderAudioWorker.h"

#include <exception>
#include <optional>
#include <utility>

#include "core/Log.h"
#include "core/WorkerThread.h"
#include "media/AudioBuffer.h"
#include "project/EditService.h"
#include "project/ReadSection.h"
#include "project/Scene.h"
#include "render/RenderService.h"
#include "render/VideoRenderSection.h"

namespace Render {

namespace {

constexpr const char* kPlace = "Render::RenderAudioWorker::requestRenderingAudio";

}  // namespace

RenderAudioWorker::RenderAudioWorker(Edit::EditService& edit)
    : edit_(edit), thread_(std::make_unique<Worker::WorkerThread>("RenderAudioWorker")),
      objectThread_(std::make_unique<Worker::WorkerThread>("RenderObjectWorkerAudio"))
{
    objectThread_->slots.setMax(kObjectQueueLimit);
}

RenderAudioWorker::~RenderAudioWorker()
{
    stop();
}

void RenderAudioWorker::stop()
{
    thread_->stop();
    objectThread_->stop();
}

void RenderAudioWorker::requestRenderingAudio(RenderTaskType type, std::int32_t sceneIndex, std::int32_t frame,
                                              const AudioCallback& callback)
{
    const auto key = static_cast<std::int32_t>(type);
    if (type == RenderTaskType::EditPreview) {
        thread_->cancelTasks(key);
    }
    thread_->addTask(key, [this, type, sceneIndex, frame, callback] {
        RenderService::dropSceneAudioBefore(type, sceneIndex);
        runAudioTask(sceneIndex, frame, callback);
    });
}

void RenderAudioWorker::postObjectTask(std::function<void()> task)
{
    objectThread_->addTask(0, inFrameSection(std::move(task)));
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
        activeSceneKeys().clear();
        renderSection(*scene, frame, block);
    }
    callback(frame, block);
}

void RenderAudioWorker::renderSection(Edit::Scene& scene, std::int32_t frame, Media::AudioBuffer& block)
{
    const auto count = static_cast<std::int32_t>(samplePosition(scene, frame + 1) - samplePosition(scene, frame));
    postObjectTask([&block, count] {
        block.resize(count, 2);
        block.clear();
    });
}

}  // namespace Render
