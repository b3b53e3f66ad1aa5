/*
 * Wraps tasks so that they run on another thread with the poster's scene names and a raised
 * section count, or log their own failure, and gives workers a warning that is said once and a
 * conversion from frames to samples.
 */
#include "render/RenderWorkerBase.h"

#include <cmath>
#include <exception>
#include <mutex>
#include <utility>

#include "core/Log.h"
#include "project/EditLock.h"
#include "project/Scene.h"
#include "render/MediaCacheHooks.h"

namespace Render {

namespace {

// Scoped so that the count drops again when the task throws; a copy would lower it twice, hence
// none is allowed.
class SectionCountRaise {
public:
    SectionCountRaise() { ++Edit::EditLock::threadSectionCount(); }
    ~SectionCountRaise() { --Edit::EditLock::threadSectionCount(); }
    SectionCountRaise(const SectionCountRaise&) = delete;
    SectionCountRaise& operator=(const SectionCountRaise&) = delete;
};

}  // namespace

RenderWorkerBase::RenderWorkerBase() : activeSceneKeys_(8)
{
    activeSceneKeys_.max_load_factor(1.0f);
}

std::function<void()> RenderWorkerBase::inFrameSection(std::function<void()> task)
{
    // The mark is read now, on the posting thread; read inside the task it would be that of the
    // thread running it.
    return [task = std::move(task), mark = Cache::SceneNameMark::current()] {
        SectionCountRaise raise;
        Cache::SceneNameMark names(mark);
        task();
    };
}

std::function<void()> RenderWorkerBase::loggedOnly(const char* threadName, std::function<void()> task)
{
    // Only the pointer threadName is kept, so the text must outlive the task, as a string literal
    // does.
    return [threadName, task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& e) {
            System::Log::error("Worker::WorkerThread::processTask", "[%s] exception.\n%s", threadName, e.what());
        }
    };
}

void RenderWorkerBase::warnSceneInsideItself(std::int32_t sceneId, const char* place)
{
    static std::mutex mutex;
    static std::unordered_set<std::int32_t> warned;
    {
        std::lock_guard lock(mutex);
        // insert reports false for an id already present, so later calls return silently. The lock
        // covers only the set and is released before logging.
        if (!warned.insert(sceneId).second) {
            return;
        }
    }
    System::Log::warn(place, "recursive scene. index=%d", sceneId);
}

std::int64_t RenderWorkerBase::samplePosition(const Edit::Scene& scene, std::int32_t frame)
{
    // Starting in double keeps the product from overflowing 32 bits. Each position is computed
    // from frame 0, so rounding does not add up: at 44100 Hz and 30000/1001 frames per second,
    // frames 1 and 2 start at 1471 and 2943.
    return std::llround(double(scene.audioRate) * frame * scene.videoScale / scene.videoRate);
}

}  // namespace Render
