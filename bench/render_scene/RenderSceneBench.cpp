// The benchmark scene: a 1920 x 1080 scene with an opaque background and one 1280 x 720 PNG
// photograph under "標準描画" at X 100, Y -50, turned 30 degrees plus 0.1 degree a frame, zoom 80,
// transparency 20, blurred by "ぼかし" at range 10 (the blurred picture of the unchanged photograph
// is kept from frame to frame); 300 frames requested as one-off renders,
// each read back, with LP_NUM_THREADS 2 and 8. In the same run ffmpeg makes the 300 frames from
// the same PNG (gblur of the two boxes' variance, scale, rotate, alpha 0.8, overlay onto a colour
// source, rgba) with as many filter threads as llvmpipe has. Goals: at least ffmpeg's frame rate
// with 2 threads and 1.4 times it with 8; peak memory at most 1.5 times ffmpeg's. Then the same object
// gets "モーションブラー" (分解能 10) after its blur: a frame with the blur's ten sub-renders
// takes at most 12 times the frame without it. Last the photograph stands still under a
// "フィルタオブジェクト" with "色調補正" (明るさ 120) on layer 1, with a small copy of it moving across
// the frame on layer 2: a frame with the filter object takes at most 1.1 times the same frame
// with it switched off, in rounds of each in turn (the frame below the filter object is the same
// at every frame, so it is kept).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/ChildRuns.h"
#include "bench/GpuFinish.h"
#include "bench/ImageScene.h"
#include "bench/Timing.h"
#include "core/CacheService.h"
#include "core/CoreHooks.h"
#include "core/EventService.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "core/WorkerThread.h"
#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/filter/BokashiFilter.h"
#include "effect/filter/ColorFilter.h"
#include "effect/filter/MotionBlurFilter.h"
#include "effect/object/FilterObject.h"
#include "effect/object/ImageLoad.h"
#include "effect/object/VideoOutput.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/ContextScope.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/undo/UndoService.h"
#include "render/ImageCache.h"
#include "render/KeptPicture.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoWorker.h"
#include "render/VramCache.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr std::uint32_t kFrameWidth = 1920;
constexpr std::uint32_t kFrameHeight = 1080;
constexpr int kFrames = 300;
// Frames timed with the motion blur, after one that starts its trail.
constexpr int kMotionFrames = 30;
// Frames timed with and without the filter object, in each of the rounds.
constexpr int kFilterFrames = 15;
constexpr int kFilterRounds = 3;
// ffmpeg's own start-up is taken out by timing a short run beside the long one.
constexpr int kFfmpegShort = 10;
constexpr std::int32_t kSceneId = 1;

// Wall time of ffmpeg making `frames` frames, negative when it fails; `peak` is raised to its peak
// memory.
double ffmpegRun(const std::string& input, const std::string& threads, int frames, long& peak)
{
    const std::string graph =
        "[0:v]format=rgba,gblur=sigma=4.47,scale=1024:576,"
        "rotate=a='(30+0.1*n)*PI/180':ow='hypot(iw,ih)':oh=ow:c=none,colorchannelmixer=aa=0.8[o];"
        "color=c=0x3366cc:s=1920x1080:r=30,format=rgba[bg];"
        "[bg][o]overlay=x=(W-w)/2+100:y=(H-h)/2-50:format=auto,format=rgba[out]";
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -filter_threads " + threads
                                + " -loop 1 -framerate 30 -i '" + input + "' -filter_complex \"" + graph
                                + "\" -map '[out]' -frames:v " + std::to_string(frames) + " -f null -";
    const auto start = Clock::now();
    const bool ok = Bench::runCommandPeak(command, peak);
    const double elapsed = seconds(Clock::now() - start);
    return ok ? elapsed : -1.0;
}

std::shared_ptr<Edit::Object> makeScene(Edit::EditService& edit, Plugin::InputService& input,
                                        const std::filesystem::path& photo,
                                        std::shared_ptr<Effect::VideoOutput>& output)
{
    auto scene = std::make_shared<Edit::Scene>(kSceneId, kSceneId);
    scene->width = kFrameWidth;
    scene->height = kFrameHeight;
    scene->background = {0.2f, 0.4f, 0.8f, 1.0f};
    // Long enough for the motion blur's frames after the plain ones.
    auto object = BenchScene::makeImageObject(input, photo, kFrames + kMotionFrames + 1, output);
    scene->layers.ensureLayer(0).objects.push_back(object);
    scene->layers.lastLayer = 0;
    edit.project.scenes[kSceneId] = scene;
    return object;
}

// From the request to the frame read back in the callback.
void renderFrame(Render::RenderVideoWorker& worker, std::int32_t frame, std::size_t& bytes)
{
    std::mutex mutex;
    std::condition_variable done;
    bool called = false;
    worker.requestRenderingFrame(Render::RenderTaskType::Single, kSceneId, frame,
                                 [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                     const auto back = image.copyToImageBuffer();
                                     std::lock_guard lock(mutex);
                                     bytes = back->pixels.size;
                                     called = true;
                                     done.notify_all();
                                 });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return called; });
}

int measure()
{
    const char* threadsVariable = std::getenv("LP_NUM_THREADS");
    const std::string threads = threadsVariable ? threadsVariable : "8";
    const std::filesystem::path photo =
        std::filesystem::temp_directory_path() / ("render_scene_" + std::to_string(::getpid()) + ".png");

    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Effect::EffectService> effects;
    System::Singleton<Edit::EditService> editHolder;
    System::coreHooks().makeImageCache = [] { return std::make_shared<Cache::ImageCache>(); };
    System::coreHooks().makeVramCache = [](Cache::ImageCache& image) {
        return std::make_shared<Cache::VramCache>(image);
    };
    System::Singleton<Cache::CacheService> caches;
    Plugin::InputService input;
    auto& edit = *System::Singleton<Edit::EditService>::getInstance();
    BenchScene::writePhotograph(photo);

    // ffmpeg first, alone; the best of two runs of each length.
    double shortRun = 1e9;
    double longRun = 1e9;
    long ffmpegPeak = 0;
    for (int round = 0; round < 2; ++round) {
        shortRun = std::min(shortRun, ffmpegRun(photo.string(), threads, kFfmpegShort, ffmpegPeak));
        longRun = std::min(longRun, ffmpegRun(photo.string(), threads, kFrames, ffmpegPeak));
    }
    if (shortRun < 0 || longRun < 0 || ffmpegPeak == 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        std::filesystem::remove(photo);
        return 1;
    }
    const double ffmpegFrame = (longRun - shortRun) / (kFrames - kFfmpegShort);

    std::shared_ptr<Effect::VideoOutput> output;
    const auto object = makeScene(edit, input, photo, output);
    Render::RenderVideoWorker worker(Media::Direct3DService::Get(), edit, 16588800, {0.0f, 0.0f, 0.0f, 0.0f});
    std::size_t bytes = 0;
    output->rotationZ.setValueAt(30.0, 0);
    renderFrame(worker, 0, bytes);
    const std::uint64_t reusedBefore = Render::KeptPicture::reuseCount();
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        // Between requests the worker is idle: the item is not read while it changes.
        output->rotationZ.setValueAt(30.0 + 0.1 * i, 0);
        renderFrame(worker, i, bytes);
    }
    const double ourFrame = seconds(Clock::now() - start) / kFrames;
    const auto reused = static_cast<int>(Render::KeptPicture::reuseCount() - reusedBefore);
    // Taken here: ffmpeg made the same frames, and the motion blur below keeps frames of its own.
    const long ourPeak = Bench::ownPeakKilobytes();

    // The object turns 0.1 degree a frame, so every sub-render draws it somewhere else. The first
    // frame after the filter came renders once and starts the trail.
    auto motion = std::make_shared<Effect::MotionBlurFilter>();
    motion->resolution.setValueAt(10.0, 0);
    object->effects.list.push_back(motion);
    output->rotationZ.setValueAt(30.0 + 0.1 * kFrames, 0);
    renderFrame(worker, kFrames, bytes);
    const auto motionStart = Clock::now();
    for (int i = 1; i <= kMotionFrames; ++i) {
        output->rotationZ.setValueAt(30.0 + 0.1 * (kFrames + i), 0);
        renderFrame(worker, kFrames + i, bytes);
    }
    const double motionFrame = seconds(Clock::now() - motionStart) / kMotionFrames;

    object->effects.list.pop_back();
    output->rotationZ.setValueAt(30.0, 0);
    std::shared_ptr<Effect::VideoOutput> movingOutput;
    const auto moving = BenchScene::makeImageObject(input, photo, kFrames, movingOutput);
    moving->layer = 2;
    movingOutput->zoom.setValueAt(20.0, 0);
    auto filter = std::make_shared<Effect::FilterObject>();
    auto colour = std::make_shared<Effect::ColorFilter>();
    colour->brightness.setValueAt(120.0, 0);
    colour->createResource();
    auto filterObject = std::make_shared<Edit::Object>(1, 0, kFrames);
    filterObject->effects.list = {filter, colour};
    auto& scene = *edit.project.scenes[kSceneId];
    scene.layers.ensureLayer(1).objects.push_back(filterObject);
    scene.layers.ensureLayer(2).objects.push_back(moving);
    scene.layers.lastLayer = 2;
    double withFilter = 0.0;
    double withoutFilter = 0.0;
    for (int round = 0; round < kFilterRounds; ++round) {
        for (const bool on : {false, true}) {
            filter->disable = !on;
            const auto roundStart = Clock::now();
            for (int i = 0; i < kFilterFrames; ++i) {
                movingOutput->x.setValueAt(-800.0 + 1600.0 * i / kFilterFrames, 0);
                renderFrame(worker, i, bytes);
            }
            (on ? withFilter : withoutFilter) += seconds(Clock::now() - roundStart);
        }
    }
    withFilter /= kFilterRounds * kFilterFrames;
    withoutFilter /= kFilterRounds * kFilterFrames;
    worker.stop();
    if (bytes < std::size_t(kFrameWidth) * kFrameHeight * 8) {
        std::fprintf(stderr, "short read-back (%zu bytes)\n", bytes);
        std::filesystem::remove(photo);
        return 1;
    }

    // Where the time goes: reading and uploading the file, which the image input now does once
    // (its texture stays in the VRAM cache), the blur passes and the read-back.
    constexpr int kParts = 20;
    double upload = 0.0;
    double readBack = 0.0;
    double blurPasses = 0.0;
    {
        const auto image = Effect::effectHooks().readInputVideo(photo.wstring(), 0);
        auto picture = Media::ResourceBuffer::makeUnique(image.get(), Media::YuvConvertOption{});
        auto blur = std::make_shared<Effect::BokashiFilter>();
        blur->createResource();
        Bench::finishGpu(picture->texture);
        for (int i = 0; i < kParts; ++i) {
            const auto t0 = Clock::now();
            auto blurred = blur->blur(picture->clone(), 10, 0.0f, 0);
            Bench::finishGpu(blurred->texture);
            blurPasses += seconds(Clock::now() - t0);
        }
        blurPasses /= kParts;
        Media::RenderBuffer frame(Media::Direct3DService::Get().pixelFormat, 1, 0);
        frame.createTexture2D(kFrameWidth, kFrameHeight);
        for (int i = 0; i < kParts; ++i) {
            auto t0 = Clock::now();
            const auto image = Effect::effectHooks().readInputVideo(photo.wstring(), 0);
            auto picture = Media::ResourceBuffer::makeUnique(image.get(), Media::YuvConvertOption{});
            Bench::finishGpu(picture->texture);
            upload += seconds(Clock::now() - t0);
            t0 = Clock::now();
            frame.copyToImageBuffer();
            readBack += seconds(Clock::now() - t0);
        }
        upload /= kParts;
        readBack /= kParts;
    }
    std::filesystem::remove(photo);

    const double ratio = ffmpegFrame / ourFrame;
    std::printf("LP_NUM_THREADS=%s, ffmpeg -filter_threads %s, %u cores: ffmpeg %.1f frames/s, ours %.1f frames/s "
                "= %.2f x ffmpeg (goal with 2 threads: at least 1.0; with 8: at least 1.4)\n",
                threads.c_str(), threads.c_str(), std::thread::hardware_concurrency(), 1.0 / ffmpegFrame,
                1.0 / ourFrame, ratio);
    // The file is read and uploaded once (the picture stays in the VRAM cache): not a part of the frame.
    // A frame that took the blurred picture kept in the VRAM cache made no blur passes.
    const double blurShare = blurPasses * (kFrames - reused) / kFrames;
    std::printf("  frame %.1f ms: blur passes %.1f ms (in %d of %d frames; the others took the kept picture), "
                "read-back %.1f ms, the draw, clears and the walk %.1f ms; "
                "the file's read and upload, once: %.1f ms\n",
                ourFrame * 1e3, blurPasses * 1e3, kFrames - reused, kFrames, readBack * 1e3,
                (ourFrame - blurShare - readBack) * 1e3, upload * 1e3);
    std::printf("  peak memory: ours %.0f MB, ffmpeg %.0f MB = %.2f x (goal: at most 1.5)\n", ourPeak / 1024.0,
                ffmpegPeak / 1024.0, static_cast<double>(ourPeak) / static_cast<double>(ffmpegPeak));
    std::printf("  with \"モーションブラー\" (分解能 10): %.1f ms a frame = %.2f x the frame without it (goal: at most 12)\n",
                motionFrame * 1e3, motionFrame / ourFrame);
    std::printf("  with a \"フィルタオブジェクト\" (色調補正) over the still photograph: %.1f ms a frame = %.2f x the "
                "frame with it off, %.1f ms (goal: at most 1.1)\n",
                withFilter * 1e3, withFilter / withoutFilter, withoutFilter * 1e3);
    // A missed goal fails the run, as a figure that cannot be taken does.
    const double speedGoal = threads == "2" ? 1.0 : 1.4;
    const bool met = ratio >= speedGoal && static_cast<double>(ourPeak) <= 1.5 * static_cast<double>(ffmpegPeak)
                     && motionFrame <= 12.0 * ourFrame && withFilter <= 1.1 * withoutFilter;
    std::printf("  %s\n", met ? "every goal met" : "a goal MISSED");
    std::fflush(stdout);
    return met ? 0 : 1;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"2", "8"}, measure);
}
