// The file output road: a 1920 x 1080, 30 fps scene of 300 frames (a movie object reading an
// MJPEG AVI that ffmpeg made, the photograph of the render benchmark under "ぼかし" 10 at 80 % and
// 20 % transparency, and a text moving across the frame) written by the output service's AVI
// writer ("RGB24bit", no sound) through the render workers, as the File menu's export does.
// In the same run ffmpeg decodes the same clip, overlays the same photograph blurred alike and a
// moving text, and writes rawvideo bgr24 AVI. Both with two threads (LP_NUM_THREADS 2; ffmpeg
// -threads 2 -filter_threads 2) on the cores this process may use. Goal: at least ffmpeg's frame
// rate. Each side runs twice after a short warm-up and keeps its faster run. Memory: this
// process's peak resident size against ffmpeg's; goal at most 6 times ffmpeg's: an export holds a
// few decoded frames at a time, whatever the clip's length.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bench/ChildRuns.h"
#include "bench/FilterServices.h"
#include "bench/ImageScene.h"
#include "bench/MovieInput.h"
#include "bench/Timing.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "core/WorkerThread.h"
#include "effect/EffectService.h"
#include "effect/movement/MovementDefine.h"
#include "effect/object/MovieLoad.h"
#include "effect/object/TextInput.h"
#include "effect/object/VideoOutput.h"
#include "media/AudioBuffer.h"
#include "media/Direct2DService.h"
#include "media/ImageBuffer.h"
#include "plugin/InputPlugin.h"
#include "plugin/OutputRender.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace {

namespace fs = std::filesystem;
using Bench::Clock;
using Bench::seconds;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 300;
constexpr int kWarmFrames = 10;
constexpr const char* kText = "Quelmo Vantor2 ファイル出力";
constexpr const char* kFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The text starts 800 pixels left of the centre and moves 1600 pixels over the 300 frames.
double textShift(int frame)
{
    return -800.0 + 1600.0 * frame / (kFrames - 1);
}

// Wall time of ffmpeg writing `frames` frames, negative on failure; `peak` is raised to its peak memory.
double ffmpegRun(const fs::path& clip, const fs::path& photo, const fs::path& out, int frames, long& peak)
{
    // gblur of the blur's variance at 範囲 10; the photograph at 80 % centred 100 right and 50 up;
    // the text centred, shifted as textShift.
    const std::string graph =
        "[1:v]format=rgba,gblur=sigma=4.47,scale=1024:576,colorchannelmixer=aa=0.8[p];"
        "[0:v][p]overlay=x=(W-w)/2+100:y=(H-h)/2-50,"
        "drawtext=fontfile=" + std::string(kFont) + ":text='" + kText
        + "':fontsize=60:fontcolor=white:x=(w-text_w)/2-800+1600*n/" + std::to_string(kFrames - 1)
        + ":y=(h-text_h)/2,format=bgr24[out]";
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -threads 2 -i '" + clip.string()
                                + "' -loop 1 -framerate 30 -i '" + photo.string() + "' -filter_threads 2"
                                + " -filter_complex \"" + graph + "\" -map '[out]' -frames:v "
                                + std::to_string(frames) + " -threads 2 -c:v rawvideo -f avi '" + out.string() + "'";
    const auto start = Clock::now();
    const bool ok = Bench::runCommandPeak(command, peak);
    const double elapsed = seconds(Clock::now() - start);
    return ok ? elapsed : -1.0;
}

struct Scene {
    std::shared_ptr<Edit::Scene> scene;
    Plugin::OutputSceneSettings settings;
};

Scene makeScene(Edit::EditService& edit, Effect::EffectService& effects, Plugin::InputService& input,
                const fs::path& clip, const fs::path& photo)
{
    Scene made;
    auto& scene = made.scene;
    scene = edit.getCurrentScene();
    scene->width = kWidth;
    scene->height = kHeight;
    scene->videoRate = 30;
    scene->videoScale = 1;

    auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.path = clip.wstring();
    auto movieObject = std::make_shared<Edit::Object>(0, 0, kFrames - 1);
    movieObject->effects.list = {movie, std::make_shared<Effect::VideoOutput>()};

    std::shared_ptr<Effect::VideoOutput> photoOutput;
    auto photoObject = BenchScene::makeImageObject(input, photo, kFrames - 1, photoOutput);
    photoObject->layer = 1;
    Bench::fillInputHooks(input);

    auto text = std::dynamic_pointer_cast<Effect::TextInput>(effects.createEffect(L"テキスト"));
    text->text.text = System::utf8ToWide(kText);
    text->size.setValueAt(60.0, 0);
    auto textOutput = std::make_shared<Effect::VideoOutput>();
    auto textObject = std::make_shared<Edit::Object>(2, 0, kFrames - 1);
    textOutput->x.setMovement(effects.findMovement(L"直線移動").movement.get(), *textObject);
    textOutput->x.setValueAt(textShift(0), 0);
    textOutput->x.setValueAt(textShift(kFrames - 1), 1);
    textObject->effects.list = {text, textOutput};

    for (const auto& object : {movieObject, photoObject, textObject}) {
        scene->layers.ensureLayer(object->layer).objects.push_back(object);
    }
    scene->layers.lastLayer = 2;
    scene->layers.lastFrame = kFrames - 1;

    auto& s = made.settings;
    s.sceneIndex = scene->id;
    s.lastFrame = kFrames - 1;
    s.width = kWidth;
    s.height = kHeight;
    s.rate = 30;
    s.scale = 1;
    s.audioRate = 48000;
    s.audioOutput = false;
    return made;
}

int measure()
{
    const char* threadsVariable = std::getenv("LP_NUM_THREADS");
    const std::string threads = threadsVariable ? threadsVariable : "2";
    const fs::path folder = fs::temp_directory_path() / ("file_output_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path clip = folder / "clip.avi";
    const fs::path photo = folder / "photo.png";
    const fs::path ours = folder / "ours.avi";
    const fs::path theirs = folder / "ffmpeg.avi";

    BenchFilter::Services services;
    System::Singleton<Media::Direct2DService> direct2D;
    System::Singleton<Edit::EditService> editHolder;
    auto& edit = *editHolder.getInstance();
    BenchScene::writePhotograph(photo);
    if (!Bench::runCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30 "
                           "-frames:v " + std::to_string(kFrames) + " -c:v mjpeg -q:v 3 -pix_fmt yuvj422p '"
                           + clip.string() + "'")) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        fs::remove_all(folder);
        return 1;
    }

    // ffmpeg first, alone.
    double ffmpegTime = 1e9;
    long ffmpegPeak = 0;
    ffmpegRun(clip, photo, theirs, kWarmFrames, ffmpegPeak);
    for (int round = 0; round < 2; ++round) {
        const double t = ffmpegRun(clip, photo, theirs, kFrames, ffmpegPeak);
        if (t < 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            fs::remove_all(folder);
            return 1;
        }
        ffmpegTime = std::min(ffmpegTime, t);
    }

    Scene scene = makeScene(edit, services.effects(), services.input, clip, photo);
    Render::RenderVideoWorker video(Media::Direct3DService::Get(), edit, 16588800, {0.0f, 0.0f, 0.0f, 0.0f});
    Render::RenderAudioWorker sound(edit);

    auto& hooks = Plugin::pluginHooks();
    hooks.getOutputScene = [&]() -> std::optional<Plugin::OutputSceneSettings> { return scene.settings; };
    hooks.selectSaveFile = [&](std::wstring& path, const std::wstring&, const std::wstring&, Plugin::OutputPlugin&,
                               bool) {
        path = ours.wstring();
        return true;
    };
    hooks.renderFrame = [&](std::int32_t sceneIndex, std::int32_t frame, std::int32_t width, std::int32_t height,
                            std::uint32_t format, bool straightAlpha) {
        return Plugin::renderOutputFrame(video, sceneIndex, frame, width, height, format, straightAlpha);
    };
    hooks.renderAudio = [&](std::int32_t sceneIndex, std::int32_t frame, std::uint32_t formatTag) {
        return Plugin::renderOutputAudio(sound, sceneIndex, frame, formatTag);
    };
    hooks.waitRenderIdle = [&] {
        video.getThread().waitIdle();
        sound.getThread().waitIdle();
    };
    std::string failure;
    hooks.postException = [&](const std::string& text) { failure = text; };
    hooks.setOutputState = [](bool, std::function<void(int)>) {};
    hooks.setFooterStatus = [](const std::wstring&, const std::optional<std::wstring>&, double) {};
    hooks.addWaitHandle = [](Sync::WaitHandle, std::function<void()>) {};
    hooks.removeWaitHandle = [](Sync::WaitHandle) {};
    hooks.postOutputFileEnd = [] {};
    hooks.notifyFileOutputComplete = [] {};

    double ourTime = 1e9;
    {
        Plugin::OutputService service(true);
        // The AVI writer is writer 0; a selection of the first frames warms the caches and shaders.
        const auto run = [&](int frames) {
            scene.settings.selectionStart = 0;
            scene.settings.selectionEnd = frames - 1;
            const auto start = Clock::now();
            service.outputFile(0);
            service.getWorker().waitIdle();
            service.outputFileEnd();
            return seconds(Clock::now() - start);
        };
        run(kWarmFrames);
        for (int round = 0; round < 2; ++round) {
            ourTime = std::min(ourTime, run(kFrames));
        }
    }
    video.stop();
    sound.stop();
    const long ourPeak = Bench::ownPeakKilobytes();
    const auto ourSize = fs::exists(ours) ? fs::file_size(ours) : 0;
    const auto theirSize = fs::exists(theirs) ? fs::file_size(theirs) : 0;
    fs::remove_all(folder);
    if (!failure.empty()) {
        std::fprintf(stderr, "the output failed: %s\n", failure.c_str());
        return 1;
    }
    // Both hold 300 frames of 1920 x 1080 x 3 bytes and their headers and indexes.
    const std::uintmax_t pictures = std::uintmax_t(kFrames) * kWidth * kHeight * 3;
    if (ourSize < pictures || theirSize < pictures) {
        std::fprintf(stderr, "short file: ours %ju bytes, ffmpeg %ju bytes, pictures %ju bytes\n", ourSize,
                     theirSize, pictures);
        return 1;
    }

    const double ffmpegRate = kFrames / ffmpegTime;
    const double ourRate = kFrames / ourTime;
    std::printf("LP_NUM_THREADS=%s, ffmpeg -threads 2 -filter_threads 2, %u cores: ffmpeg %.1f frames/s, ours %.1f "
                "frames/s = %.2f x ffmpeg (goal: at least 1.0)\n",
                threads.c_str(), std::thread::hardware_concurrency(), ffmpegRate, ourRate, ourRate / ffmpegRate);
    if (ourPeak <= 0 || ffmpegPeak <= 0) {
        std::fprintf(stderr, "peak memory not read: ours %ld kB, ffmpeg %ld kB\n", ourPeak, ffmpegPeak);
        return 1;
    }
    std::printf("  peak memory: ours %.0f MB, ffmpeg %.0f MB = %.2f x ffmpeg (goal: at most 6.0)\n",
                ourPeak / 1024.0, ffmpegPeak / 1024.0, static_cast<double>(ourPeak) / static_cast<double>(ffmpegPeak));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int /*argc*/, char** argv)
{
    return Bench::runPerThreadCount(argv[0], {"2"}, measure);
}
