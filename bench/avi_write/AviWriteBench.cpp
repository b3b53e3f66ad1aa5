// Goal: writing 120 frames of 1920 x 1080 "RGB24bit" through AviFileSaveFile::save
// (one prepared frame served from memory, the file finished and synced) takes at most
// 1.2x the time of `ffmpeg -f rawvideo -pix_fmt bgr24 -s 1920x1080 -framerate 30
// -stream_loop 119 -i frame.raw -c:v rawvideo out.avi` plus `sync out.avi`, run in the
// same folder in the same run. Each side runs three times, alternating; the best counts.
// The folder and its files are removed at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/Timing.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "plugin/AviFileSave.h"
#include "plugin/OutputFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = Bench::Clock;
using Bench::seconds;
constexpr int kFrames = 120;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRuns = 3;
constexpr double kGoal = 1.2;

// Hands out the one prepared frame for every request.
class PreparedSource : public Plugin::OutputSource {
public:
    explicit PreparedSource(std::shared_ptr<Media::ImageBuffer> frame) : frame_(std::move(frame)) {}
    std::shared_ptr<Media::ImageBuffer> renderFrame(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                    std::uint32_t, bool) override
    {
        return frame_;
    }
    std::shared_ptr<Media::RawAudioBuffer> renderAudio(std::int32_t, std::int32_t, std::uint32_t) override
    {
        return nullptr;
    }

private:
    std::shared_ptr<Media::ImageBuffer> frame_;
};

double ours(const fs::path& path, const std::shared_ptr<Media::ImageBuffer>& frame)
{
    Plugin::AviFileSave writer;
    writer.videoType = L"RGB24bit";
    writer.audioType = L"PCM16bit";
    Plugin::OutputJobSetup setup;
    setup.path = path.wstring();
    setup.scene.lastFrame = kFrames - 1;
    setup.scene.width = kWidth;
    setup.scene.height = kHeight;
    setup.scene.rate = 30;
    setup.scene.scale = 1;
    setup.scene.audioOutput = false;
    setup.source = std::make_shared<PreparedSource>(frame);
    const auto start = Clock::now();
    {
        Plugin::AviFileSaveFile job(writer, setup);
        job.save();
    }
    return seconds(start);
}

double tool(const fs::path& folder)
{
    const std::string command = "cd " + folder.string()
                                 + " && ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 1920x1080 -framerate 30"
                                   " -stream_loop 119 -i frame.raw -c:v rawvideo out.avi && sync out.avi";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::printf("ffmpeg failed\n");
        std::exit(2);
    }
    return seconds(start);
}

}  // namespace

int main()
{
    const fs::path folder = fs::temp_directory_path() / ("qv_avi_write_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto frame = Media::ImageBuffer::makeShared(88, kWidth, kHeight, 0);
    std::string raw(std::size_t(kWidth) * kHeight * 3, '\0');
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = frame->pixels.data + std::size_t(y) * frame->pitch + std::size_t(x) * 4;
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<std::uint8_t>(x * (c + 1) + y);
                raw[(std::size_t(y) * kWidth + x) * 3 + c] = static_cast<char>(p[c]);
            }
        }
    }
    std::ofstream(folder / "frame.raw", std::ios::binary).write(raw.data(), static_cast<std::streamsize>(raw.size()));

    double best = 1e9;
    double reference = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        reference = std::min(reference, tool(folder));
        fs::remove(folder / "out.avi");
        best = std::min(best, ours(folder / "ours.avi", frame));
        if (fs::file_size(folder / "ours.avi") < std::uint64_t(kFrames) * kWidth * kHeight * 3) {
            std::printf("the writer's file is short\n");
            return 2;
        }
        fs::remove(folder / "ours.avi");
    }
    fs::remove_all(folder);
    const double ratio = best / reference;
    const bool met = ratio <= kGoal;
    std::printf("save %7.3f s   ffmpeg + sync %7.3f s   %5.2fx (goal %.1fx)   %s\n", best, reference, ratio, kGoal,
                met ? "ok" : "GOAL MISSED");
    return met ? 0 : 1;
}
