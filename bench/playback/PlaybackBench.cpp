// The benchmark scene of bench/render_scene (a 1920 x 1080 scene, one 1280 x 720 PNG photograph
// under "標準描画" at X 100, Y -50, turned 30 degrees, zoom 80, transparency 20, blurred by
// "ぼかし" at range 10) played for 10 s (300 frames at 30 fps) by the player with SDL's dummy
// audio driver, with LP_NUM_THREADS 2 and 8. In the same run the same worker renders 60 frames
// one after another, which gives the scene's offline frame rate. Goal: the player presents at
// least 90 % of min(30, offline frame rate) frames a second.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/ImageScene.h"
#include "bench/Timing.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/VideoOutput.h"
#include "media/Direct3DService.h"
#include "media/ImageService.h"
#include "media/RenderBuffer.h"
#include "media/XAudio2Service.h"
#include "media/resource/ResourceService.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderHooks.h"
#include "render/RenderVideoWorker.h"
#include "render/VramCache.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kPlayFrames = 300;
constexpr int kOfflineFrames = 60;

// The current scene becomes the benchmark scene.
void fillScene(Edit::Scene& scene, Plugin::InputService& input, const std::filesystem::path& photo)
{
    scene.width = 1920;
    scene.height = 1080;
    scene.videoRate = 30;
    scene.videoScale = 1;
    scene.audioRate = 48000;
    scene.background = {0.2f, 0.4f, 0.8f, 1.0f};
    std::shared_ptr<Effect::VideoOutput> output;
    auto object = BenchScene::makeImageObject(input, photo, kPlayFrames, output);
    output->rotationZ.setValueAt(30.0, 0);
    scene.layers.ensureLayer(0).objects.push_back(object);
    scene.layers.lastLayer = 0;
    scene.layers.lastFrame = kPlayFrames - 1;
}

// Seconds a frame takes when the frames are asked for one after another.
double offlineFrameTime(Render::RenderVideoWorker& worker, std::int32_t sceneId)
{
    std::mutex mutex;
    std::condition_variable done;
    int finished = 0;
    const auto request = [&](std::int32_t frame) {
        worker.requestRenderingFrame(Render::RenderTaskType::Single, sceneId, frame,
                                     [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                         image.copyToImageBuffer();
                                         std::lock_guard lock(mutex);
                                         ++finished;
                                         done.notify_all();
                                     });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished > frame; });
    };
    request(0);
    const auto start = Clock::now();
    for (int i = 1; i <= kOfflineFrames; ++i) {
        request(i);
    }
    return seconds(Clock::now() - start) / kOfflineFrames;
}

int measure()
{
    const char* threadsVariable = std::getenv("LP_NUM_THREADS");
    const std::string threads = threadsVariable ? threadsVariable : "8";
    const std::filesystem::path photo =
        std::filesystem::temp_directory_path() / ("playback_" + std::to_string(::getpid()) + ".png");

    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Event::EventService> events;
    System::Singleton<Media::XAudio2Service> audio;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Effect::EffectService> effects;
    System::Singleton<Edit::EditService> editHolder;
    System::coreHooks().makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    System::coreHooks().makeVramCache = [](Cache::ImageCache& image) {
        return std::make_shared<Cache::VramCache>(image);
    };
    System::Singleton<Cache::CacheService> caches;
    Plugin::InputService input;
    auto& edit = *editHolder.getInstance();
    BenchScene::writePhotograph(photo);
    Edit::Scene& scene = *edit.getCurrentScene();
    fillScene(scene, input, photo);

    Render::RenderVideoWorker video(Media::Direct3DService::Get(), edit, 16588800, {0.0f, 0.0f, 0.0f, 0.0f});
    Render::RenderAudioWorker sound(edit);
    const double offline = offlineFrameTime(video, scene.id);

    // The message loop's part: the tick runs on this thread when its timer fires.
    std::function<void()> tick;
    int timerFd = -1;
    Render::renderHooks().addWaitHandle = [&](Sync::WaitHandle handle, std::function<void()> callback) {
        timerFd = handle.fd;
        tick = std::move(callback);
    };
    Render::renderHooks().removeWaitHandle = [&](Sync::WaitHandle) { timerFd = -1; };
    int presented = 0;
    bool playing = false;
    events.getInstance()->frameRenderedListeners.subscribe(&presented, [&](int, int) { ++presented; });
    events.getInstance()->playStateListeners.subscribe(&presented, [&](int, bool on) { playing = on; });
    // The clock runs in real time: the range lasts its 300 frames at 30 fps.
    const double played = kPlayFrames / 30.0;
    double wall = 0.0;
    {
        Render::MoviePlayer player(edit, *audio.getInstance(), Render::makePlayerWorkers(video, sound));
        scene.view.cursorFrame = 0;
        player.play(3, false);
        const auto start = Clock::now();
        while (playing && timerFd >= 0) {
            pollfd watched{timerFd, POLLIN, 0};
            if (poll(&watched, 1, 1000) > 0) {
                std::uint64_t expirations = 0;
                if (read(timerFd, &expirations, sizeof expirations) < 0) {
                    break;
                }
                tick();
            }
        }
        wall = seconds(Clock::now() - start);
    }
    events.getInstance()->removeListeners(&presented);
    video.stop();
    sound.stop();
    std::filesystem::remove(photo);

    const double rate = presented / std::max(played, 1e-9);
    const double target = 0.9 * std::min(30.0, 1.0 / offline);
    std::printf("LP_NUM_THREADS=%s, %u cores: offline %.1f frames/s; presented %d of %d frames in %.2f s (%.2f s from play to stop) = %.1f frames/s "
                "(goal: at least %.1f = 90 %% of min(30, offline)): %s\n",
                threads.c_str(), std::thread::hardware_concurrency(), 1.0 / offline, presented, kPlayFrames, played,
                wall, rate, target, rate >= target ? "met" : "missed");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"2", "8"}, measure, "SDL_AUDIODRIVER=dummy ");
}
