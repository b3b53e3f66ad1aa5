// Built-in filters against ffmpeg's filters of the same kind, one row each. The frame is
// ffmpeg's testsrc2 at 1920 x 1080, uploaded once; 100 frames go through the registered
// effect's filterVideo on a 1920 x 1080 scene context, each read back, less the same loop
// passing the frame through. ffmpeg runs the row's graph over the same raw frame looped 100
// times, less a "null" graph; rows with a picture read a 1920 x 1080 grey ramp (or mid grey), ours
// as a PNG through the caches, ffmpeg's as further raw inputs looped alike. Both run on the same two
// cores with two threads (LP_NUM_THREADS 2; -threads 2 -filter_threads 2). Goal: each row at
// most its bound times ffmpeg's time (2, or 3 for the rows that sample a picture and for the
// light filters, whose layers are blurs); rows without a graph are reported only. Arguments,
// when given, pick the rows whose effect name holds one of them.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/FilterServices.h"
#include "bench/Timing.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/item/EffectItem.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/ContextScope.h"
#include "project/Scene.h"
#include "render/ImageCache.h"
#include "render/MediaCacheHooks.h"
#include "render/RenderVideoTargetObject.h"
#include "render/VramCache.h"

namespace {

using Clock = Bench::Clock;
using Bench::seconds;
constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr int kFrames = 100;

struct Row {
    const wchar_t* effect;
    std::vector<std::pair<const wchar_t*, const char*>> items;
    const char* graph;
    double bound = 2.0;
    // Whether the graph reads the ramp as its second input; the items' "RAMP" is the PNG's path.
    bool ramp = false;
    // How many mid-grey frames the graph reads after the frame; the items' "GREY" is their PNG's path.
    int greys = 0;
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {L"色調補正",
         {{L"明るさ", "110"}, {L"コントラスト", "120"}, {L"色相", "30"}, {L"輝度", "100"}, {L"彩度", "130"}},
         "eq=brightness=0.1:contrast=1.2:saturation=1.3,hue=h=30"},
        {L"単色化", {}, "monochrome"},
        {L"色ずれ", {{L"ずれ幅", "5"}, {L"角度", "90"}}, "rgbashift=rh=-5:bh=5"},
        {L"特定色域変換", {{L"変換前の色", "00ff00"}, {L"変換後の色", "ff0000"}}, "huesaturation=hue=120:colors=g"},
        {L"クロマキー", {{L"基準色", "00ff00"}}, "chromakey=0x00ff00:0.1:0.05"},
        {L"カラーキー", {{L"基準色", "00ff00"}}, "colorkey=0x00ff00:0.1:0.05"},
        {L"ルミナンスキー", {{L"モード", "基準部分を透過"}}, "lumakey=threshold=0.5:tolerance=0.125"},
        {L"シャープ", {{L"強さ", "50"}, {L"範囲", "5"}}, "unsharp=11:11:0.5:11:11:0.5"},
        // The 7 x 7 disc of "円" at 範囲 3, in all four planes.
        {L"レンズブラー",
         {{L"範囲", "3"}, {L"形状", "円"}},
         "convolution=0m=0 0 1 1 1 0 0 0 1 1 1 1 1 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 1 1 0 0 0 1 1 1 0 0"
         ":1m=0 0 1 1 1 0 0 0 1 1 1 1 1 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 1 1 0 0 0 1 1 1 0 0"
         ":2m=0 0 1 1 1 0 0 0 1 1 1 1 1 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 1 1 0 0 0 1 1 1 0 0"
         ":3m=0 0 1 1 1 0 0 0 1 1 1 1 1 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 1 1 0 0 0 1 1 1 0 0"
         ":0rdiv=1/37:1rdiv=1/37:2rdiv=1/37:3rdiv=1/37"},
        {L"モザイク", {{L"サイズ", "12"}}, "pixelize=12:12"},
        {L"ノイズ除去", {{L"強さ", "100"}, {L"範囲", "2"}, {L"しきい値", "20"}}, "smartblur=lr=2:ls=0.8:lt=10"},
        // Four pixel-size passes of radius 5; then the line passes of radius 50.
        {L"ぼかし", {{L"範囲", "10"}, {L"サイズ固定", "1"}},
         "boxblur=luma_radius=5:luma_power=2:chroma_radius=5:chroma_power=2:alpha_radius=5:alpha_power=2"},
        {L"ぼかし", {{L"範囲", "100"}},
         "boxblur=luma_radius=50:luma_power=2:chroma_radius=50:chroma_power=2:alpha_radius=50:alpha_power=2"},
        // 角度 0 blurs vertically, as dblur's 90 does.
        {L"方向ブラー", {{L"範囲", "20"}, {L"角度", "0"}}, "dblur=angle=90:radius=20"},
        {L"境界ぼかし", {{L"範囲", "50"}}, "vignette"},
        {L"放射ブラー", {{L"範囲", "20"}}, ""},
        {L"マスク", {{L"マスクの種類", "RAMP"}, {L"元のサイズに合わせる", "1"}}, "[0][1]alphamerge", 3.0, true},
        {L"画像合成",
         {{L"画像", "RAMP"}, {L"拡大率", "50"}, {L"合成モード", "前方から合成"}, {L"ループ画像", "0"}},
         "[1]scale=960:540[s];[0][s]overlay=480:270",
         3.0,
         true},
        {L"グラデーション",
         {},
         "gradients=s=1920x1080:c0=0xffffffff:c1=0xffffff00:x0=960:y0=490:x1=960:y1=590:speed=0.00001,"
         "format=rgba[g];[0][g]overlay=shortest=1",
         3.0},
        {L"斜めクリッピング", {{L"ぼかし", "20"}}, ""},
        // Each layer's gblur has the variance of our blur of its size, (va (va + 1) + vb (vb + 1)) / 3 per axis:
        // sizes 100, 50, 25 and 12 give sigmas 41.23, 20.82, 10.61 and 5.29.
        {L"発光", {{L"拡散", "100"}},
         "split=5[a][b][c][d][e];[b]gblur=sigma=41.23[b1];[c]gblur=sigma=20.82[c1];[d]gblur=sigma=10.61[d1];"
         "[e]gblur=sigma=5.29[e1];[a][b1]blend=all_mode=addition[x];[x][c1]blend=all_mode=addition[y];"
         "[y][d1]blend=all_mode=addition[z];[z][e1]blend=all_mode=addition",
         3.0},
        // The two streaks at 角度 25 and 115, as dblur's 115 and 205.
        {L"グロー", {{L"形状", "クロス(4本)"}, {L"拡散", "50"}},
         "split=3[a][b][c];[b]dblur=angle=115:radius=50[b1];[c]dblur=angle=205:radius=50[c1];"
         "[a][b1]blend=all_mode=addition[x];[x][c1]blend=all_mode=addition",
         3.0},
        {L"拡散光", {{L"強さ", "50"}, {L"拡散", "12"}},
         "split[a][b];[b]gblur=sigma=5.29[b1];[a][b1]blend=all_mode=lighten:all_opacity=0.5",
         3.0},
        {L"ライト", {}, ""},
        {L"閃光", {}, ""},
        {L"エッジ抽出", {}, "prewitt"},
        // The shadow at 0.4 blurred by size 10: two box passes of radius 5 per axis, variance 20.
        {L"ドロップシャドウ",
         {},
         "split[a][b];[a]colorchannelmixer=rr=0:gg=0:bb=0:aa=0.4,pad=1940:1100:10:10:color=black@0,"
         "gblur=sigma=4.472,pad=1980:1124:0:24:color=black@0[s];[s][b]overlay=50:10"},
        {L"縁取り", {{L"サイズ", "5"}}, ""},
        {L"凸エッジ", {{L"幅", "4"}}, ""},
        {L"枠線", {{L"サイズ", "10"}}, ""},
        {L"リサイズ", {{L"拡大率", "50"}}, "scale=960:540:flags=area"},
        {L"リサイズ", {{L"拡大率", "200"}}, "scale=3840:2160:flags=bilinear"},
        {L"リサイズ", {{L"拡大率", "200"}, {L"補間なし", "1"}}, "scale=3840:2160:flags=neighbor"},
        {L"インターレース解除", {{L"解除方法", "二重化"}}, "pp=lb"},
        {L"インターレース解除", {{L"解除方法", "奇数"}}, "pp=li"},
        // Mid grey moves nothing in either: the cost of sampling through the map.
        {L"ディスプレイスメントマップ",
         {{L"マップの種類", "GREY"}, {L"元のサイズに合わせる", "1"}, {L"変形X", "20"}},
         "[0][1][2]displace",
         2.0,
         false,
         2},
        {L"波紋", {}, ""},
        {L"極座標変換", {}, ""},
        {L"ラスター", {{L"横幅", "20"}}, ""},
        {L"ノイズ", {}, ""},
    };
    return table;
}

// ffmpeg's input of a raw 1920 x 1080 frame looped kFrames times.
std::string rawInput(const std::string& frame)
{
    return " -f rawvideo -pix_fmt rgba -s 1920x1080 -stream_loop " + std::to_string(kFrames - 1) + " -i '" + frame
           + "'";
}

// Wall time of ffmpeg running graph over the raw frame and the further raw inputs; negative on
// failure.
double ffmpegRun(const std::string& cores, const std::string& frame, const std::string& graph,
                 const std::vector<std::string>& inputs = {})
{
    std::string command = "taskset -c " + cores
                          + " ffmpeg -nostdin -hide_banner -loglevel error -threads 2 -filter_threads 2"
                          + rawInput(frame);
    for (const std::string& input : inputs) {
        command += rawInput(input);
    }
    command += " -filter_complex '" + graph + "' -f null -";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = seconds(Clock::now() - start);
    return status == 0 ? elapsed : -1.0;
}

// Copies the buffer into CPU memory, as a frame's read-back does; the rows go to pixels when
// given.
void readBack(const Media::ResourceBuffer& buffer, std::vector<char>* pixels = nullptr)
{
    auto& d3d = Media::Direct3DService::Get();
    Platform::Gpu::ContextScope scope(*d3d.device);
    std::shared_ptr<Platform::Gpu::StagingTexture> staging;
    d3d.device->createStagingTexture(buffer.texture->desc(), staging);
    d3d.context->copyResource(staging, buffer.texture);
    Platform::Gpu::MappedSubresource mapped;
    d3d.context->map(staging, mapped);
    if (pixels != nullptr && mapped.data != nullptr) {
        const std::size_t row = std::size_t(buffer.width) * 8;
        pixels->clear();
        for (std::uint32_t y = 0; y < buffer.height; ++y) {
            const char* line = static_cast<const char*>(mapped.data) + std::size_t(y) * mapped.rowPitch;
            pixels->insert(pixels->end(), line, line + row);
        }
    }
    d3d.context->unmap(staging);
}

// Whether the effect changes the frame at all: a row whose picture or mask failed to load would
// time a pass-through.
bool changesFrame(Effect::EffectBase& effect, Render::RenderVideoTargetObject& context,
                  const Media::ResourceBuffer& frame)
{
    std::vector<char> before;
    std::vector<char> after;
    readBack(frame, &before);
    const auto image = effect.filterVideo(context, frame.clone());
    if (!image) {
        return false;
    }
    readBack(*image, &after);
    return before != after;
}

double loopOnce(Effect::EffectBase* effect, Render::RenderVideoTargetObject& context,
                const Media::ResourceBuffer& frame)
{
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        auto image = frame.clone();
        if (effect != nullptr) {
            image = effect->filterVideo(context, std::move(image));
        }
        readBack(*image);
    }
    return seconds(Clock::now() - start);
}

// The better of two timed loops after a warm-up: other work on the machine only adds time.
double loop(Effect::EffectBase* effect, Render::RenderVideoTargetObject& context, const Media::ResourceBuffer& frame)
{
    loopOnce(effect, context, frame);
    return std::min(loopOnce(effect, context, frame), loopOnce(effect, context, frame));
}

double ffmpegBest(const std::string& cores, const std::string& frame, const std::string& graph,
                  const std::vector<std::string>& inputs = {})
{
    const double first = ffmpegRun(cores, frame, graph, inputs);
    const double second = ffmpegRun(cores, frame, graph, inputs);
    return first < 0.0 || second < 0.0 ? -1.0 : std::min(first, second);
}

bool picked(const Row& row, const std::vector<std::string>& names)
{
    const std::string effect = System::wideToUtf8(row.effect);
    return names.empty() || std::any_of(names.begin(), names.end(), [&](const std::string& name) {
               return effect.find(name) != std::string::npos;
           });
}

int measure(const std::string& cores, const std::vector<std::string>& names)
{
    const auto stem = std::filesystem::temp_directory_path() / ("filter_compare_" + std::to_string(::getpid()));
    const std::string rawFrame = stem.string() + ".rgba";
    const std::string rawRamp = stem.string() + "_ramp.rgba";
    const std::string pngRamp = stem.string() + "_ramp.png";
    const std::string rawGrey = stem.string() + "_grey.rgba";
    const std::string pngGrey = stem.string() + "_grey.png";
    const std::string ffmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i ";
    const std::string ramp = "gradients=s=1920x1080:c0=black:c1=white:x0=0:y0=0:x1=1919:y1=0:speed=0.00001";
    const std::string grey = "color=c=0x808080:s=1920x1080";
    const std::string make = ffmpeg + "testsrc2=size=1920x1080 -frames:v 1 -f rawvideo -pix_fmt rgba '" + rawFrame
                             + "' && " + ffmpeg + ramp + " -frames:v 1 -f rawvideo -pix_fmt rgba '" + rawRamp + "' && "
                             + ffmpeg + ramp + " -frames:v 1 '" + pngRamp + "' && " + ffmpeg + grey
                             + " -frames:v 1 -f rawvideo -pix_fmt rgba '" + rawGrey + "' && " + ffmpeg + grey
                             + " -frames:v 1 '" + pngGrey + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the frames\n");
        return 1;
    }
    std::ifstream file(rawFrame, std::ios::binary);
    const std::vector<char> pixels((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (pixels.size() != std::size_t(kWidth) * kHeight * 4) {
        std::fprintf(stderr, "short frame (%zu bytes)\n", pixels.size());
        return 1;
    }

    BenchFilter::Services services;
    auto& service = services.effects();

    BenchFilter::FilterFrame input(pixels.data(), kWidth, kHeight);
    Media::ResourceBuffer& frame = input.frame;
    Render::RenderVideoTargetObject& context = input.context;

    const double through = loop(nullptr, context, frame);
    const double ffmpegThrough = ffmpegBest(cores, rawFrame, "null");
    std::printf("LP_NUM_THREADS=2, ffmpeg -threads 2 -filter_threads 2, both on cores %s; %d frames a row\n",
                cores.c_str(), kFrames);
    int status = 0;
    for (const Row& row : rows()) {
        if (!picked(row, names)) {
            continue;
        }
        const std::shared_ptr<Effect::EffectBase> effect = service.createEffect(row.effect);
        if (!effect) {
            std::fprintf(stderr, "no effect %s\n", System::wideToUtf8(row.effect).c_str());
            return 1;
        }
        for (const auto& [name, value] : row.items) {
            for (Effect::EffectItem* item : effect->items) {
                if (item->name == name) {
                    const std::string text = value;
                    item->fromString(text == "RAMP" ? pngRamp : text == "GREY" ? pngGrey : text);
                }
            }
        }
        if (!changesFrame(*effect, context, frame)) {
            std::printf("  the frame comes through unchanged: %s\n", System::wideToUtf8(row.effect).c_str());
            status = 1;
            continue;
        }
        const double ours = (loop(effect.get(), context, frame) - through) / kFrames;
        if (row.graph[0] == 0) {
            std::printf("  ours %6.2f ms a frame; %s\n", ours * 1e3, System::wideToUtf8(row.effect).c_str());
            continue;
        }
        std::vector<std::string> inputs(static_cast<std::size_t>(row.greys), rawGrey);
        if (row.ramp) {
            inputs.push_back(rawRamp);
        }
        const double theirs = (ffmpegBest(cores, rawFrame, row.graph, inputs) - ffmpegThrough) / kFrames;
        const double ratio = ours / theirs;
        std::printf("  %5.2f x ffmpeg's time (goal: at most %g): ours %6.2f ms, ffmpeg %6.2f ms a frame; %s <-> %s\n",
                    ratio, row.bound, ours * 1e3, theirs * 1e3, System::wideToUtf8(row.effect).c_str(), row.graph);
        status |= theirs > 0.0 && ratio <= row.bound ? 0 : 1;
    }
    std::fflush(stdout);
    Cache::mediaCacheHooks().readVideo = nullptr;
    for (const std::string& file : {rawFrame, rawRamp, pngRamp, rawGrey, pngGrey}) {
        std::filesystem::remove(file);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> names(argv + 1, argv + argc);
    if (const char* cores = std::getenv("QV_BENCH_CORES")) {
        // Each row as it is measured: a run cut short still tells its rows.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        return measure(cores, names);
    }
    // llvmpipe reads its thread count and inherits the affinity when the driver loads: a child
    // process pinned to the two cores from the start.
    const std::string cores = Bench::twoCores();
    std::string command = "QV_BENCH_CORES=" + cores + " LP_NUM_THREADS=2 taskset -c " + cores + " '" + argv[0] + "'";
    for (const std::string& name : names) {
        command += " '" + name + "'";
    }
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
