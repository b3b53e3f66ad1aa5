// The render spine on 1920 x 1080 scenes of 0, 100 and 1,000 objects, one per layer (an input
// handing out one shared 16 x 16 picture, an output drawing nothing), with LP_NUM_THREADS 2 and 8.
// Baselines of the same run: a bare clear of the same RGBA16F texture, and N empty tasks posted
// to a worker of 8 slots. Goals: the empty frame within 1.5 x the clear; the time N objects add
// within 4 x the N posts.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/GpuFinish.h"
#include "bench/Timing.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "effect/EffectBase.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/RenderVideoWorker.h"

namespace {

using Clock = Bench::Clock;
using Bench::median;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
// Shared by the clear, the posts and the frames, so the medians that are divided by one another
// rest on equally many samples. The count is odd, so there is one middle sample.
constexpr int kRounds = 31;

// Inputs run; tells that every object of a frame reached its chain.
std::atomic<long> inputCalls{0};

// Converting to a floating-point duration keeps the fraction, where an integer cast would cut a
// 0.4 ms clear to 0.
double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Hands out the one picture: every image shares its texture and views.
class SharedPictureInput : public Effect::EffectBase {
public:
    explicit SharedPictureInput(std::shared_ptr<Media::ResourceBuffer> picture)
        : EffectBase(L"テスト入力", Effect::EffectKind::Input, Effect::EffectMedia::Video), picture_(std::move(picture))
    {
    }
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    std::unique_ptr<Media::ResourceBuffer> inputVideo(Render::RenderVideoTargetObject&) override
    {
        // Relaxed order is enough for a plain count: the increment is atomic on whichever thread
        // the input runs, and no other data is published through it.
        inputCalls.fetch_add(1, std::memory_order_relaxed);
        // Each call makes a new wrapper, since the caller takes ownership of it, but the size,
        // texture and view come from picture_. No pixels are drawn or uploaded here, so the time
        // of a frame is not that of making pictures.
        auto image = std::make_unique<Media::ResourceBuffer>(0, 0);
        image->width = picture_->width;
        image->height = picture_->height;
        image->texture = picture_->texture;
        image->shaderResourceView = picture_->shaderResourceView;
        return image;
    }

private:
    std::shared_ptr<Media::ResourceBuffer> picture_;
};

// Ends each object's chain without drawing, so the time an object adds is that of the spine and
// not of blending.
class SilentOutput : public Effect::EffectBase {
public:
    SilentOutput() : EffectBase(L"テスト出力", Effect::EffectKind::Output, Effect::EffectMedia::Video) {}
    std::shared_ptr<EffectBase> create() override { return nullptr; }
    // The image comes by rvalue reference and is not moved from, so it stays with the caller.
    void outputVideo(Render::RenderVideoTargetObject&, Media::RenderBuffer&,
                     std::unique_ptr<Media::ResourceBuffer>&&) override
    {
    }
};

// One frame through the worker, from the request to the callback, the GPU finished.
double renderFrame(Render::RenderVideoWorker& worker, std::int32_t sceneId)
{
    // The callback captures these three locals by reference, so this function must not return
    // before the callback has finished with them.
    std::mutex mutex;
    std::condition_variable done;
    bool called = false;
    const auto start = Clock::now();
    worker.requestRenderingFrame(Render::RenderTaskType::Single, sceneId, 0,
                                 [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                     // The GPU work is finished before the flag is set, so the
                                     // waiting side stops its clock after the drawing and not
                                     // merely after its commands were issued.
                                     Bench::finishGpu(image.texture);
                                     std::lock_guard lock(mutex);
                                     called = true;
                                     // Notifying while the mutex is held keeps the waiter from
                                     // waking, returning and destroying the condition variable
                                     // during this call.
                                     done.notify_all();
                                 });
    std::unique_lock lock(mutex);
    // The predicate covers a callback that ran before the wait began, as well as spurious
    // wake-ups.
    done.wait(lock, [&] { return called; });
    return millis(Clock::now() - start);
}

// Returns the median milliseconds of one clear plus the wait for the GPU. The texture and its view
// are made once, outside the timed span.
double bareClear()
{
    auto& d3d = Media::Direct3DService::Get();
    Media::RenderBuffer frame(d3d.pixelFormat, 1, 0);
    frame.createTexture2D(kWidth, kHeight);
    const auto& view = frame.createRenderTargetView();
    // The same colour as the background in makeScene; change both together so that the two sides
    // clear alike.
    const float color[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    // Waits out pending work on the new texture, which would otherwise count in the first sample.
    Bench::finishGpu(frame.texture);
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        {
            Platform::Gpu::ContextScope scope(*d3d.device);
            d3d.context->clearRenderTargetView(view, color);
        }
        Bench::finishGpu(frame.texture);
        times.push_back(millis(Clock::now() - start));
    }
    return median(times);
}

// Returns the median milliseconds to post count tasks and see them all done. The worker is built
// once before the rounds, so starting it is not counted. The result is a divisor in measure, which
// calls this only for scenes that hold objects.
double emptyPosts(int count)
{
    Worker::WorkerThread worker("RenderObjectWorkerVideo");
    worker.slots.setMax(8);
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        for (int n = 0; n < count; ++n) {
            worker.postTask([] {});
        }
        worker.waitIdle();
        times.push_back(millis(Clock::now() - start));
    }
    return median(times);
}

// Builds a scene with one object on each of the layers 0 to objects - 1 and stores it in the
// project under id, replacing a scene already there. The project's map keeps it alive, so the
// caller may drop the returned pointer. With 0 objects no layer is touched.
std::shared_ptr<Edit::Scene> makeScene(Edit::EditService& edit, std::int32_t id, int objects,
                                       const std::shared_ptr<Media::ResourceBuffer>& picture)
{
    auto scene = std::make_shared<Edit::Scene>(id, id);
    scene->width = kWidth;
    scene->height = kHeight;
    scene->background = {0.2f, 0.4f, 0.8f, 1.0f};
    for (int layer = 0; layer < objects; ++layer) {
        auto object = std::make_shared<Edit::Object>(layer, 0, 100);
        // Every object gets its own two effects, the input ahead of the output; only the picture
        // is common to all.
        object->effects.list.push_back(std::make_shared<SharedPictureInput>(picture));
        object->effects.list.push_back(std::make_shared<SilentOutput>());
        scene->layers.ensureLayer(layer).objects.push_back(object);
        scene->layers.lastLayer = layer;
    }
    edit.project.scenes[id] = scene;
    return scene;
}

// Returns 0 when all goals are met, 2 when one is missed and 1 when the number of inputs run is
// wrong.
int measure()
{
    // The Direct3D service reads system.conf, installed beside the program.
    System::Singleton<Setting::SettingService> settings;
    // Locals are destroyed in reverse order, so the settings outlive the Direct3D service, and the
    // worker declared further down goes before the services it was given.
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editHolder;
    auto& edit = *System::Singleton<Edit::EditService>::getInstance();
    auto picture = std::make_shared<Media::ResourceBuffer>(16, 16);
    picture->createShaderResourceView();

    const double clear = bareClear();
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("LP_NUM_THREADS=%s: bare clear of %ux%u RGBA16F %.3f ms\n", threads ? threads : "(default)", kWidth,
                kHeight, clear);
    Render::RenderVideoWorker worker(Media::Direct3DService::Get(), edit, 16588800, {0.0f, 0.0f, 0.0f, 0.0f});
    double empty = 0.0;
    int status = 0;
    // The scene of 0 objects must come first: its median is what the later passes subtract.
    for (const int objects : {0, 100, 1000}) {
        // Gives the ids 100, 200 and 1100, so each scene has its own entry in the project.
        const std::int32_t id = 100 + objects;
        makeScene(edit, id, objects, picture);
        // One untimed frame first, so that first-use costs of the new scene stay out of the
        // samples.
        renderFrame(worker, id);
        // Reset after the warm-up frame, so the count covers the timed frames alone.
        inputCalls = 0;
        std::vector<double> times;
        for (int i = 0; i < kRounds; ++i) {
            times.push_back(renderFrame(worker, id));
        }
        const double frame = median(times);
        // A frame that skipped objects would look fast, so the count must match exactly: 100
        // objects over 31 rounds make 3,100 calls.
        if (inputCalls != long(objects) * kRounds) {
            std::printf("  %d objects: %ld inputs ran, not %ld\n", objects, inputCalls.load(), long(objects) * kRounds);
            return 1;
        }
        if (objects == 0) {
            empty = frame;
            const double ratio = frame / clear;
            std::printf("  empty frame %.3f ms = %.2f x the clear (goal: at most 1.5) %s\n", frame, ratio,
                        ratio <= 1.5 ? "met" : "MISSED");
            status |= ratio <= 1.5 ? 0 : 2;
        } else {
            const double posts = emptyPosts(objects);
            // For example, a frame of 5 ms over an empty one of 2 ms adds 3 ms; against posts of 1
            // ms the ratio is 3, within the goal of 4.
            const double added = frame - empty;
            const double ratio = added / posts;
            std::printf("  %4d objects: frame %.3f ms, added %.3f ms = %.2f x %d empty posts (%.3f ms) (goal: at "
                        "most 4) %s\n",
                        objects, frame, added, ratio, objects, posts, ratio <= 4.0 ? "met" : "MISSED");
            status |= ratio <= 4.0 ? 0 : 2;
        }
    }
    worker.stop();
    std::fflush(stdout);
    return status == 0 ? 0 : 2;
}

}  // namespace

// The measuring function takes no argument; it reads LP_NUM_THREADS itself, and only to print it.
int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"2", "8"}, measure);
}
