// Every built-in video filter in the edit preview, as a new user meets it on two cores without a
// GPU: a 1920 x 1080 scene holding a 1920 x 1080 MJPEG clip that ffmpeg made, one filter at its
// defaults on the clip, one still frame requested at a time through the render worker and read
// back, the cursor stepping on to a frame not yet decoded at each request. Rows: every built-in
// video filter of the effect list at its defaults, then "レンズブラー" at 範囲 20 and the camera
// ("カメラ制御" with a "並行光源(カメラ制御)" that casts shadows, the clip under it). Each row's
// median step against the median step of the clip alone, measured right before it in the same
// run. Pinned to two cores with LP_NUM_THREADS 2. Goal: no row above 5 times the clip alone. The
// processor time of the whole process is shown beside, a steadier figure on a busy machine.
// Arguments, when given, pick the rows whose name holds one of them.
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench/FilterServices.h"
#include "bench/MovieInput.h"
#include "bench/Timing.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItem.h"
#include "effect/object/MovieLoad.h"
#include "effect/object/VideoOutput.h"
#include "effect/script/ScriptEffect.h"
#include "media/ImageBuffer.h"
#include "project/EditService.h"
#include "project/EffectManager.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderVideoWorker.h"

namespace {

namespace fs = std::filesystem;
using Bench::Clock;
using Bench::seconds;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Long enough that a frame comes round again only after the image cache let it go.
constexpr int kClipFrames = 240;
// Timed steps a row after one that makes the row's shaders and buffers.
constexpr int kSteps = 5;
// A step slower than this is timed once: the row has failed its goal many times over.
constexpr double kSlowStep = 20.0;
constexpr double kGoal = 5.0;

struct Row {
    std::wstring name;
    // Items set by display name after the defaults.
    std::vector<std::pair<std::wstring, std::string>> items;
    bool camera = false;
};

// Every registered built-in video filter (no script, in the list's order), then the extra rows.
std::vector<Row> rows(Effect::EffectService& service)
{
    std::vector<Row> list;
    for (Effect::EffectMenuDefine* menu : service.getEffectList()) {
        auto* define = dynamic_cast<Effect::EffectDefine*>(menu);
        if (define == nullptr || define->getKind() != Effect::EffectKind::Filter
            || define->getMedia() != Effect::EffectMedia::Video
            || dynamic_cast<Effect::ScriptEffect*>(define->prototype.get()) != nullptr) {
            continue;
        }
        list.push_back({define->prototype->name, {}});
    }
    list.push_back({L"レンズブラー", {{L"範囲", "20"}}});
    list.push_back({L"カメラ制御", {}, true});
    return list;
}

std::string rowName(const Row& row)
{
    std::string name = System::wideToUtf8(row.name);
    for (const auto& [item, value] : row.items) {
        name += " " + System::wideToUtf8(item) + " " + value;
    }
    if (row.camera) {
        name += " + 並行光源(カメラ制御) with shadows";
    }
    return name;
}

bool picked(const std::string& name, const std::vector<std::string>& names)
{
    return names.empty() || std::any_of(names.begin(), names.end(), [&](const std::string& wanted) {
               return name.find(wanted) != std::string::npos;
           });
}

// The preview's road: a still frame requested and read back in the worker's callback.
class Preview {
public:
    Preview(Edit::EditService& edit, std::int32_t sceneIndex)
        : worker_(Media::Direct3DService::Get(), edit, 16588800, {0.0f, 0.0f, 0.0f, 0.0f}), scene_(sceneIndex)
    {
    }
    ~Preview() { worker_.stop(); }

    struct Times {
        double wall;
        double processor;
    };

    // Seconds from the request of the next frame to its picture in CPU memory, and the processor
    // seconds of the whole process (llvmpipe's threads included) meanwhile; negative when the
    // picture came back short.
    Times step()
    {
        std::mutex mutex;
        std::condition_variable done;
        bool called = false;
        std::size_t bytes = 0;
        const std::int32_t frame = next_++ % kClipFrames;
        const auto start = Clock::now();
        const double used = processorSeconds();
        worker_.requestRenderingFrame(Render::RenderTaskType::Single, scene_, frame,
                                      [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                          const auto back = image.copyToImageBuffer();
                                          std::lock_guard lock(mutex);
                                          bytes = back ? back->pixels.size : 0;
                                          called = true;
                                          done.notify_all();
                                      });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return called; });
        const Times times{seconds(start), processorSeconds() - used};
        return bytes >= std::size_t(kWidth) * kHeight * 4 ? times : Times{-1.0, -1.0};
    }

    // The medians of kSteps steps after a first one; negative when a picture came back short.
    Times median()
    {
        const Times first = step();
        if (first.wall < 0.0 || first.wall > kSlowStep) {
            return first.wall < 0.0 ? first : step();
        }
        std::vector<double> wall;
        std::vector<double> processor;
        for (int i = 0; i < kSteps; ++i) {
            const Times t = step();
            if (t.wall < 0.0) {
                return t;
            }
            wall.push_back(t.wall);
            processor.push_back(t.processor);
        }
        return {Bench::median(wall), Bench::median(processor)};
    }

private:
    static double processorSeconds()
    {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }

    Render::RenderVideoWorker worker_;
    std::int32_t scene_;
    std::int32_t next_ = 0;
};

// Filed as the editor files a new object, its layer's lists made again.
std::shared_ptr<Edit::Object> objectOn(Edit::Scene& scene, std::int32_t layer,
                                       const std::function<void(Edit::Object&)>& fill)
{
    auto object = std::make_shared<Edit::Object>(layer, 0, kClipFrames - 1);
    fill(*object);
    auto& entry = scene.layers.ensureLayer(layer);
    entry.objects.push_back(object);
    entry.sortDirty = true;
    entry.rangesDirty = true;
    scene.layers.updateLayerObjectList();
    return object;
}

void removeObject(Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object)
{
    auto& entry = scene.layers.ensureLayer(object->layer);
    entry.objects.erase(std::remove(entry.objects.begin(), entry.objects.end(), object), entry.objects.end());
    entry.rangesDirty = true;
    scene.layers.updateLayerObjectList();
}

int measure(const std::vector<std::string>& names)
{
    const fs::path folder = fs::temp_directory_path() / ("filter_preview_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path clip = folder / "clip.avi";
    if (!Bench::runCommand("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30 "
                           "-frames:v " + std::to_string(kClipFrames) + " -c:v mjpeg -q:v 3 -pix_fmt yuvj422p '"
                           + clip.string() + "'")) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        fs::remove_all(folder);
        return 1;
    }

    BenchFilter::Services services;
    System::Singleton<Edit::EditService> editHolder;
    auto& edit = *editHolder.getInstance();
    auto& service = services.effects();
    Bench::fillInputHooks(services.input);
    auto& scene = *edit.getCurrentScene();
    scene.width = kWidth;
    scene.height = kHeight;
    scene.videoRate = 30;
    scene.videoScale = 1;
    scene.layers.lastFrame = kClipFrames - 1;

    auto movie = std::make_shared<Effect::MovieLoad>();
    movie->file.path = clip.wstring();
    auto clipObject = objectOn(scene, 2, [&](Edit::Object& object) {
        object.effects.list = {movie, std::make_shared<Effect::VideoOutput>()};
    });

    std::printf("LP_NUM_THREADS=%s; a %d x %d clip, the median of %d steps a row (goal: at most %g x the clip "
                "alone)\n",
                std::getenv("LP_NUM_THREADS"), kWidth, kHeight, kSteps, kGoal);
    int status = 0;
    {
        Preview preview(edit, scene.id);
        preview.median();
        for (const Row& row : rows(service)) {
            const std::string name = rowName(row);
            if (!picked(name, names)) {
                continue;
            }
            const Preview::Times bare = preview.median();
            std::shared_ptr<Effect::EffectBase> effect = service.createEffect(row.name);
            if (!effect) {
                std::printf("  no effect %s\n", name.c_str());
                status = 1;
                continue;
            }
            for (const auto& [item, value] : row.items) {
                for (Effect::EffectItem* i : effect->items) {
                    if (i->name == item) {
                        i->fromString(value);
                    }
                }
            }
            std::vector<std::shared_ptr<Edit::Object>> added;
            if (row.camera) {
                for (const wchar_t* control : {L"カメラ制御", L"並行光源(カメラ制御)"}) {
                    added.push_back(objectOn(scene, std::int32_t(added.size()), [&](Edit::Object& object) {
                        object.effects.setEffectByDefine(service.findEffect(control));
                    }));
                }
            } else {
                clipObject->effects.list.push_back(effect);
            }
            const Preview::Times ours = preview.median();
            if (row.camera) {
                for (const auto& object : added) {
                    removeObject(scene, object);
                }
            } else {
                clipObject->effects.list.pop_back();
            }
            if (bare.wall <= 0.0 || ours.wall <= 0.0) {
                std::printf("  no picture came back: %s\n", name.c_str());
                status = 1;
                continue;
            }
            const double ratio = ours.wall / bare.wall;
            std::printf("  %6.2f x %s %7.1f ms a step, the clip alone %6.1f ms (processor time %5.2f x: %7.1f ms, "
                        "%6.1f ms): %s\n",
                        ratio, ratio <= kGoal ? "met   " : "MISSED", ours.wall * 1e3, bare.wall * 1e3,
                        ours.processor / bare.processor, ours.processor * 1e3, bare.processor * 1e3, name.c_str());
            status |= ratio <= kGoal ? 0 : 1;
        }
    }
    std::fflush(stdout);
    fs::remove_all(folder);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> names(argv + 1, argv + argc);
    if (std::getenv("QV_BENCH_CHILD") != nullptr) {
        // Each row as it is measured: a run cut short still tells its rows.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        return measure(names);
    }
    // llvmpipe reads its thread count and inherits the affinity when the driver loads: a child
    // process pinned to the two cores from the start.
    const std::string cores = Bench::twoCores();
    std::string command = "QV_BENCH_CHILD=1 LP_NUM_THREADS=2 taskset -c " + cores + " '" + argv[0] + "'";
    for (const std::string& name : names) {
        command += " '" + name + "'";
    }
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
