#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "MessageOf.h"
#include "core/CacheService.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "platform/codec/CodecSeam.h"
#include "plugin/AviFileReader.h"

extern "C" void qvFixtureWrite(int* target, int value);

namespace {

namespace fs = std::filesystem;
using Plugin::AviFileInput;
using testing::HasSubstr;

fs::path workFolder()
{
    const char* home = std::getenv("HOME");
    fs::path folder = fs::path(home != nullptr ? home : "/tmp") / "avi";
    fs::create_directories(folder);
    return folder;
}

void run(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string bytesOf(const fs::path& path)
{
    return TestSupport::readText(path);
}

std::shared_ptr<AviFileInput> openAvi(const fs::path& path)
{
    Plugin::AviFileReader reader;
    return std::dynamic_pointer_cast<AviFileInput>(reader.createInputFile(path.wstring(), 0));
}

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The frames of the file as ffmpeg decodes them, one after another.
std::string referenceFrames(const fs::path& avi, const std::string& pixelFormat)
{
    const fs::path out = workFolder() / (avi.stem().string() + "." + pixelFormat);
    run("ffmpeg -v error -y -i " + avi.string() + " -map 0:v -f rawvideo -pix_fmt " + pixelFormat + " " + out.string());
    return bytesOf(out);
}

std::vector<std::int16_t> referenceSamples(const fs::path& avi)
{
    const fs::path out = workFolder() / (avi.stem().string() + ".s16");
    run("ffmpeg -v error -y -i " + avi.string() + " -map 0:a -f s16le " + out.string());
    const std::string bytes = bytesOf(out);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The worst byte difference of one frame against its reference; a 24-bit source
// reads as BGRX, whose fourth byte is not compared.
int frameDifference(const Media::ImageBuffer& image, const std::string& reference, std::size_t frame, bool skipX)
{
    const std::size_t rowBytes = std::size_t(kWidth) * (image.format == 107 ? 2 : 4);
    const std::size_t base = frame * rowBytes * kHeight;
    int worst = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (std::size_t x = 0; x < rowBytes; ++x) {
            if (skipX && x % 4 == 3) {
                continue;
            }
            const int ours = image.pixels.data[std::size_t(y) * image.pitch + x];
            const int theirs = static_cast<std::uint8_t>(reference[base + y * rowBytes + x]);
            worst = std::max(worst, std::abs(ours - theirs));
        }
    }
    return worst;
}

// A decoded block back in 16 bits, as ffmpeg's own conversion of the source format gives them.
// A mono block reads as two equal channels; only the first is taken then.
std::vector<std::int16_t> blockSamples(const Media::AudioBlockBuffer& block, const std::string& sourceFormat,
                                       int channels)
{
    std::vector<std::int16_t> out;
    for (int i = 0; i < block.sampleCount; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double value = double(block.getChannelData(c)[i]) * 32768.0;
            double converted = sourceFormat == "pcm_s24le" ? std::floor(value) : std::nearbyint(value);
            converted = std::clamp(converted, -32768.0, 32767.0);
            out.push_back(static_cast<std::int16_t>(converted));
        }
    }
    return out;
}

class AviTest : public testing::Test {
protected:
    Cache::CacheService caches;
};

struct FileCase {
    const char* name;
    const char* video;
    const char* reference;
    std::int32_t pixelFormat;
    int tolerance;
    const char* audio;
    int channels;
};

const FileCase kFiles[] = {
    {"RawBgr24Pcm16", "-c:v rawvideo -pix_fmt bgr24", "bgra", 88, 0, "pcm_s16le", 2},
    {"RawBgraPcm24", "-c:v rawvideo -pix_fmt bgra", "bgra", 87, 0, "pcm_s24le", 2},
    {"Yuy2Float", "-c:v rawvideo -pix_fmt yuyv422", "yuyv422", 107, 0, "pcm_f32le", 1},
    {"MjpegImaAdpcm", "-c:v mjpeg -q:v 4", "yuyv422", 107, 2, "adpcm_ima_wav", 2},
    {"Mpeg4Pcm16", "-c:v mpeg4 -g 5 -q:v 4", "yuyv422", 107, 2, "pcm_s16le", 1},
};

fs::path makeFile(const FileCase& c)
{
    const fs::path path = workFolder() / (std::string(c.name) + ".avi");
    run(std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=25:duration=1 ")
        + "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1 " + c.video + " -c:a " + c.audio + " -ac "
        + std::to_string(c.channels) + " " + path.string());
    return path;
}

class AviFileTable : public AviTest, public testing::WithParamInterface<FileCase> {};

// Every frame equals ffmpeg's decode within the case's tolerance (stored
// frames exactly), and the first second of sound equals ffmpeg's 16-bit output.
TEST_P(AviFileTable, FramesAndSamplesAsFfmpegDecodesThem)
{
    const FileCase& c = GetParam();
    const fs::path path = makeFile(c);
    const auto file = openAvi(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->flags, 3u);
    EXPECT_EQ(file->pixelFormat, c.pixelFormat);
    EXPECT_EQ(file->width, kWidth);
    EXPECT_EQ(file->height, kHeight);
    EXPECT_EQ(file->rate / double(file->scale), 25.0);
    const std::string reference = referenceFrames(path, c.reference);
    const std::size_t frames = reference.size() / (std::size_t(kWidth) * kHeight * (c.pixelFormat == 107 ? 2 : 4));
    ASSERT_EQ(std::size_t(file->frameCount), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto image = file->readVideo(static_cast<std::int32_t>(i));
        ASSERT_NE(image, nullptr);
        EXPECT_LE(frameDifference(*image, reference, i, c.pixelFormat == 88), c.tolerance) << "frame " << i;
    }
    const std::vector<std::int16_t> samples = referenceSamples(path);
    const auto block = file->readAudio(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(file->channelCount, c.channels);
    const std::vector<std::int16_t> ours = blockSamples(*block, c.audio, c.channels);
    ASSERT_EQ(ours.size(), std::size_t(8000 * c.channels));
    const std::size_t common = std::min(ours.size(), samples.size());
    ASSERT_GT(common, std::size_t(7000 * c.channels));
    EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + common, samples.begin()));
    // Past the end of the stream the block is silent.
    EXPECT_TRUE(std::all_of(ours.begin() + common, ours.end(), [](std::int16_t s) { return s == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Files, AviFileTable, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
