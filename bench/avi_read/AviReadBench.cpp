// Goal: reading all 300 frames of a 1920 x 1080 AVI through readVideo takes at
// most 1.3x the time of `ffmpeg -threads 1 -i f.avi -pix_fmt yuyv422 -f null -`
// on the same file in the same run, for a stored "YUY2" file and an MJPEG file.
// The files are made in a temporary folder and removed at the end; each is read
// once before timing, so both readers find it in the page cache.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/Timing.h"
#include "core/CacheService.h"
#include "media/ImageBuffer.h"
#include "plugin/AviFileReader.h"

namespace {

namespace fs = std::filesystem;
using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kFrames = 300;
constexpr double kGoal = 1.3;

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

double ours(const fs::path& path)
{
    Plugin::AviFileReader reader;
    const auto start = Clock::now();
    const auto file = reader.createInputFile(path.wstring(), 0);
    if (!file || file->frameCount != kFrames) {
        std::printf("%s did not open with %d frames\n", path.c_str(), kFrames);
        std::exit(2);
    }
    std::uint64_t check = 0;
    for (int i = 0; i < kFrames; ++i) {
        const auto image = file->readVideo(i);
        check += image->pixels.data[i];
    }
    const double time = seconds(start);
    std::printf("  (check %llu)\n", static_cast<unsigned long long>(check));
    return time;
}

double tool(const fs::path& path)
{
    const auto start = Clock::now();
    if (!run("ffmpeg -v error -threads 1 -i " + path.string() + " -pix_fmt yuyv422 -f null -")) {
        std::exit(2);
    }
    return seconds(start);
}

}  // namespace

int main()
{
    Cache::CacheService caches;
    const fs::path folder = fs::temp_directory_path() / ("qv_avi_read_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string source = "-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " + std::to_string(kFrames);
    const struct {
        const char* name;
        const char* encode;
    } files[] = {{"yuy2", "-c:v rawvideo -pix_fmt yuyv422"}, {"mjpeg", "-c:v mjpeg -q:v 3"}};
    int missed = 0;
    for (const auto& f : files) {
        const fs::path path = folder / (std::string(f.name) + ".avi");
        if (!run("ffmpeg -v error -y " + source + " " + f.encode + " " + path.string())
            || !run("cat " + path.string() + " > /dev/null")) {
            return 2;
        }
        const double reference = tool(path);
        const double time = ours(path);
        const double ratio = time / reference;
        const bool met = ratio <= kGoal;
        missed += met ? 0 : 1;
        std::printf("%-6s readVideo %7.3f s   ffmpeg %7.3f s   %5.2fx (goal %.1fx)   %s\n", f.name, time, reference,
                    ratio, kGoal, met ? "ok" : "GOAL MISSED");
    }
    fs::remove_all(folder);
    return missed == 0 ? 0 : 1;
}
