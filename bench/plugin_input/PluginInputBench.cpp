// Goal: reading all 300 frames of a 1920 x 1080 4:2:2 YUV4MPEG2 file through the sample
// input plug-in's readVideo takes at most 1.3x the time of
// `ffmpeg -threads 1 -i f.y4m -pix_fmt yuyv422 -f null -` on the same file in the same run.
// The file is made in a temporary folder, read once before timing so that both readers
// find it in the page cache, and removed at the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/Timing.h"
#include "core/CacheService.h"
#include "media/ImageBuffer.h"
#include "plugin/ExternalInputPlugin.h"

namespace {

namespace fs = std::filesystem;
using Bench::Clock;
using Bench::runCommand;
using Bench::seconds;
constexpr int kFrames = 300;
constexpr double kGoal = 1.3;

}  // namespace

int main()
{
    Cache::CacheService caches;
    const fs::path folder = fs::temp_directory_path() / ("qv_plugin_input_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "f.y4m";
    if (!runCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " + std::to_string(kFrames)
             + " -pix_fmt yuv422p " + path.string())
        || !runCommand("cat " + path.string() + " > /dev/null")) {
        return 2;
    }
    auto start = Clock::now();
    if (!runCommand("ffmpeg -v error -threads 1 -i " + path.string() + " -pix_fmt yuyv422 -f null -")) {
        return 2;
    }
    const double reference = seconds(start);

    Plugin::ExternalInputPlugin reader(fs::path(QV_SAMPLE_READER).wstring());
    start = Clock::now();
    const auto file = reader.createInputFile(path.wstring(), 0);
    if (!file || file->frameCount != kFrames) {
        std::printf("%s did not open with %d frames\n", path.c_str(), kFrames);
        return 2;
    }
    std::uint64_t check = 0;
    for (int i = 0; i < kFrames; ++i) {
        check += file->readVideo(i)->pixels.data[i];
    }
    const double time = seconds(start);
    fs::remove_all(folder);

    const double ratio = time / reference;
    const bool met = ratio <= kGoal;
    std::printf("  (check %llu)\n", static_cast<unsigned long long>(check));
    std::printf("y4m readVideo %7.3f s   ffmpeg %7.3f s   %5.2fx (goal %.1fx)   %s\n", time, reference, ratio, kGoal,
                met ? "ok" : "GOAL MISSED");
    return met ? 0 : 1;
}
