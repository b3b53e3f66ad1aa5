#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "OutputFakes.h"
#include "core/CacheService.h"
#include "core/ScopedHooks.h"
#include "core/WorkerThread.h"
#include "plugin/AviFileSave.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHooks.h"

namespace {

namespace fs = std::filesystem;

fs::path pipelineFolder()
{
    const char* tmp = std::getenv("QV_TEST_TMP");
    fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") / "output_pipeline";
    fs::create_directories(folder);
    return folder;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string capture(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

// Frames the tools read from the file, counted by decoding every packet; -1 when they fail.
int decodedFrames(const fs::path& path)
{
    const std::string out = capture("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of default=nw=1:nk=1 '" + path.string() + "'");
    try {
        return std::stoi(out);
    } catch (const std::exception&) {
        return -1;
    }
}

// The stream decoded by ffmpeg into raw bytes.
std::string decoded(const fs::path& path, const std::string& map, const std::string& format,
                    const std::string& pixelFormat = "")
{
    const fs::path out = pipelineFolder() / "decoded.raw";
    const std::string command = "ffmpeg -v error -y -i '" + path.string() + "' -map " + map + " -f " + format
                                + (pixelFormat.empty() ? "" : " -pix_fmt " + pixelFormat) + " '" + out.string()
                                + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = readBytes(out);
    fs::remove(out);
    return bytes;
}

// Restores the pipelined read-ahead whatever the test set.
struct ReadAheadScope {
    explicit ReadAheadScope(std::int32_t frames) { Plugin::OutputFile::setPipelinedReadAheadForTesting(frames); }
    ~ReadAheadScope() { Plugin::OutputFile::setPipelinedReadAheadForTesting(0); }
};

// Frames whose rows differ, so that a swap or a shift shows.
std::shared_ptr<Media::ImageBuffer> patternFrame(std::int32_t frame, std::int32_t width, std::int32_t height,
                                                 std::uint32_t format)
{
    auto image = Media::ImageBuffer::makeShared(format, width, height, 0);
    for (std::uint32_t i = 0; i < image->pixels.size; ++i) {
        image->pixels.data[i] = static_cast<std::uint8_t>(frame * 7 + i / 13);
    }
    return image;
}

class OutputPipelineTest : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(pipelineFolder()); }
    Cache::CacheService caches;
};

// The export of a selection through the service's writer 0 with sound, one frame after the other
// and pipelined: the same bytes, and no frame after the selection is rendered.
TEST_F(OutputPipelineTest, PipelinedAviEqualsOneByOne)
{
    auto scene = OutputFakes::makeScene(40, 48, 20, 30000, 1001, 44100);
    scene.selectionStart = 0;
    scene.selectionEnd = 29;
    std::map<std::int32_t, std::string> files;
    for (const std::int32_t depth : {1, 2, 4}) {
        SCOPED_TRACE(depth);
        ReadAheadScope readAhead(depth);
        auto source = std::make_shared<OutputFakes::FakeOutputSource>(scene);
        source->makeFrame = patternFrame;
        const fs::path path = pipelineFolder() / ("depth" + std::to_string(depth) + ".avi");
        std::vector<std::string> exceptions;
        System::ScopedHooks hooks(Plugin::pluginHooks());
        hooks->getOutputScene = [&]() -> std::optional<Plugin::OutputSceneSettings> { return scene; };
        hooks->selectSaveFile = [&](std::wstring& chosen, const std::wstring&, const std::wstring&,
                                    Plugin::OutputPlugin&, bool) {
            chosen = path.wstring();
            return true;
        };
        hooks->renderFrame = [&](std::int32_t sceneIndex, std::int32_t frame, std::int32_t width,
                                 std::int32_t height, std::uint32_t format, bool straightAlpha) {
            return source->renderFrame(sceneIndex, frame, width, height, format, straightAlpha);
        };
        hooks->renderAudio = [&](std::int32_t sceneIndex, std::int32_t frame, std::uint32_t formatTag) {
            return source->renderAudio(sceneIndex, frame, formatTag);
        };
        hooks->postException = [&](const std::string& text) { exceptions.push_back(text); };
        {
            Plugin::OutputService service(true);
            service.outputFile(0);
            service.getWorker().waitIdle();
            service.outputFileEnd();
        }
        EXPECT_TRUE(exceptions.empty());
        files[depth] = readBytes(path);
        ASSERT_GT(files[depth].size(), std::size_t(30) * 48 * 20 * 3);
        // Each frame rendered once: the read-ahead never asks for a frame the writer took already.
        std::lock_guard lock(source->mutex);
        for (std::int32_t frame = 0; frame < 40; ++frame) {
            EXPECT_EQ(source->videoCalls.count(frame), frame < 30 ? 1u : 0u) << frame;
        }
    }
    EXPECT_EQ(files[2], files[1]);
    EXPECT_EQ(files[4], files[1]);
    EXPECT_EQ(decodedFrames(pipelineFolder() / "depth2.avi"), 30);
}

// A writer taking frames in order: with the pipeline the next frame is asked for while the writer
// still has this one, never more than one ahead; one by one it is asked only when wanted.
TEST_F(OutputPipelineTest, NextFrameRendersWhileThisOneIsWritten)
{
    const auto scene = OutputFakes::makeScene(12);
    for (const std::int32_t depth : {1, 2}) {
        SCOPED_TRACE(depth);
        ReadAheadScope readAhead(depth);
        Plugin::OutputReadAhead caches;
        OutputFakes::FakeOutputPlugin plugin;
        Plugin::OutputJobSetup setup;
        setup.scene = scene;
        auto source = std::make_shared<OutputFakes::FakeOutputSource>(scene);
        std::mutex mutex;
        std::condition_variable asked;
        std::int32_t highest = -1;
        source->makeFrame = [&](std::int32_t frame, std::int32_t width, std::int32_t height, std::uint32_t format) {
            {
                std::lock_guard lock(mutex);
                highest = std::max(highest, frame);
            }
            asked.notify_all();
            return patternFrame(frame, width, height, format);
        };
        setup.source = source;
        setup.readAhead = &caches;
        OutputFakes::FakeOutputFile job(plugin, setup, {});
        job.usePipelinedReadAhead();
        EXPECT_EQ(job.getVideoBufferSize(), depth);
        for (std::int32_t frame = 0; frame < 12; ++frame) {
            const auto image = job.getVideoFrame(frame, 87, false);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixels.data[0], static_cast<std::uint8_t>(frame * 7));
            std::unique_lock lock(mutex);
            if (depth == 1) {
                lock.unlock();
                caches.waitVideoIdle();
                lock.lock();
                EXPECT_EQ(highest, frame);
            } else {
                const std::int32_t next = std::min(frame + 1, 11);
                // Bounded: a pipeline that never runs ahead fails here instead of hanging.
                EXPECT_TRUE(asked.wait_for(lock, std::chrono::seconds(60), [&] { return highest >= next; }));
                EXPECT_LE(highest, frame + 1);
            }
            EXPECT_LE(caches.getVideoCount(), static_cast<std::size_t>(depth));
        }
        caches.waitVideoIdle();
    }
}

// An abort while the next frame renders: the file ends with the frames written, picture and
// sound together, and the tools read it whole.
TEST_F(OutputPipelineTest, AbortInTheMiddleLeavesAPlayableFile)
{
    auto scene = OutputFakes::makeScene(30, 32, 16, 30, 1, 48000);
    Plugin::OutputReadAhead caches;
    Plugin::AviFileSave writer;
    writer.videoType = L"RGB24bit";
    writer.audioType = L"PCM16bit";
    auto source = std::make_shared<OutputFakes::FakeOutputSource>(scene);
    std::shared_ptr<Plugin::AviFileSaveFile> job;
    constexpr std::int32_t kAbortAt = 12;
    source->makeFrame = [&](std::int32_t frame, std::int32_t width, std::int32_t height, std::uint32_t format) {
        if (frame == kAbortAt) {
            job->setAbort();
        }
        return patternFrame(frame, width, height, format);
    };
    const fs::path path = pipelineFolder() / "aborted.avi";
    Plugin::OutputJobSetup setup;
    setup.path = path.wstring();
    setup.scene = scene;
    setup.source = source;
    setup.readAhead = &caches;
    job = std::make_shared<Plugin::AviFileSaveFile>(writer, setup);
    EXPECT_TRUE(job->save());
    caches.waitVideoIdle();
    caches.waitAudioIdle();

    // The abort came while frame 11 was written or while the writer waited for 12.
    const int frames = decodedFrames(path);
    EXPECT_GE(frames, kAbortAt);
    EXPECT_LE(frames, kAbortAt + 1);
    std::string expected;
    for (std::int32_t frame = 0; frame < frames; ++frame) {
        // The writer asks for the file's own rows, bottom-up at 3 bytes a pixel; the tools give
        // them top down.
        const auto image = patternFrame(frame, 32, 16, Media::kFormatDib24);
        for (std::uint32_t y = 0; y < 16; ++y) {
            expected.append(reinterpret_cast<const char*>(image->pixels.data + (15 - y) * image->pitch), 32 * 3);
        }
    }
    EXPECT_EQ(decoded(path, "0:v", "rawvideo", "bgr24"), expected);
    EXPECT_EQ(decoded(path, "0:a", "s16le").size(), std::size_t(frames) * 1600 * 4);
}

}  // namespace
