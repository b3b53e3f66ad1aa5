#include "plugin/WaveFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"
#include "MessageOf.h"
#include "core/CacheService.h"
#include "media/AudioBuffer.h"

namespace {

std::filesystem::path folder()
{
    const auto path = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "wav";
    std::filesystem::create_directories(path);
    return path;
}

void run(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Two different tones, so that swapped channels show.
const char* kStereoSource = "-f lavfi -i \"aevalsrc=0.6*sin(440*2*PI*t)|0.4*sin(330*2*PI*t):s=44100:d=2.5\"";
const char* kMonoSource = "-f lavfi -i \"aevalsrc=0.7*sin(523*2*PI*t):s=22050:d=1.5\"";

std::string makeWav(const char* name, const char* source, const char* options)
{
    const std::string path = (folder() / name).string();
    run(std::string("ffmpeg -nostdin -v error -y ") + source + " " + options + " " + path);
    return path;
}

// ffmpeg's own decoding of the file: interleaved samples as floats.
std::vector<float> ffmpegSamples(const std::string& path, bool asFloat)
{
    const std::string raw = path + (asFloat ? ".f32" : ".s16");
    run("ffmpeg -nostdin -v error -y -i " + path + (asFloat ? " -f f32le " : " -f s16le ") + raw);
    const std::string bytes = TestSupport::readText(raw);
    std::vector<float> samples;
    if (asFloat) {
        samples.resize(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    } else {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::int16_t value = 0;
            std::memcpy(&value, bytes.data() + i, 2);
            samples.push_back(static_cast<float>(value) / 32768.0f);
        }
    }
    return samples;
}

// Sample i of channel c of the whole stream from the blocks read, interleaved like the reference.
void expectBlockEquals(const Media::AudioBuffer& block, std::int32_t index, std::int32_t rate, std::int32_t channels,
                       const std::vector<float>& reference, float tolerance)
{
    ASSERT_EQ(block.sampleCount, rate);
    const std::size_t frames = reference.size() / std::size_t(channels);
    int mismatches = 0;
    for (std::int32_t i = 0; i < rate; ++i) {
        const std::size_t frame = std::size_t(index) * std::size_t(rate) + std::size_t(i);
        for (std::int32_t c = 0; c < 2; ++c) {
            const float expected = frame < frames ? reference[frame * channels + (channels == 2 ? c : 0)] : 0.0f;
            const float actual = block.getChannelData(c)[i];
            if (std::fabs(actual - expected) > tolerance && ++mismatches < 5) {
                ADD_FAILURE() << "block " << index << " sample " << i << " channel " << c << ": " << actual
                              << " != " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "block " << index;
}

std::shared_ptr<Plugin::InputFile> open(const std::string& path)
{
    Plugin::WaveFileReader reader;
    return reader.createInputFile(std::filesystem::path(path).wstring(), 0);
}

// Files ffmpeg writes: 24-bit and float come as the extensible format with a PCM or float sub-format.
TEST(WaveFileReaderTest, ReadsPcmAndFloatAsFfmpegDecodesThem)
{
    Cache::CacheService buffers;
    const struct {
        const char* name;
        const char* source;
        const char* options;
        std::int32_t tag;
        std::int32_t bits;
        std::int32_t channels;
        std::int32_t rate;
        std::int64_t samples;
        bool asFloat;
    } cases[] = {
        {"s16.wav", kStereoSource, "-c:a pcm_s16le", 1, 16, 2, 44100, 110250, false},
        {"s16-mono.wav", kMonoSource, "-c:a pcm_s16le", 1, 16, 1, 22050, 33075, false},
        {"s24-mono.wav", kMonoSource, "-c:a pcm_s24le", 1, 24, 1, 22050, 33075, true},
        {"s24.wav", kStereoSource, "-c:a pcm_s24le", 1, 24, 2, 44100, 110250, true},
        {"f32.wav", kStereoSource, "-c:a pcm_f32le", 3, 32, 2, 44100, 110250, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = makeWav(c.name, c.source, c.options);
        const auto file = open(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->flags, Plugin::InputFile::HasAudio);
        EXPECT_EQ(file->audioFormatTag, c.tag);
        EXPECT_EQ(file->bitsPerSample, c.bits);
        EXPECT_EQ(file->channelCount, c.channels);
        EXPECT_EQ(file->sampleRate, c.rate);
        EXPECT_EQ(file->audioSampleCount, c.samples);
        const auto reference = ffmpegSamples(path, c.asFloat);
        // Block 3 reads past the end: silence after the last sample, and nothing at all for block 5.
        for (std::int32_t block : {0, 1, 2, 3, 5}) {
            expectBlockEquals(*file->readAudio(block), block, c.rate, c.channels, reference, 0.0f);
        }
    }
}

TEST(WaveFileReaderTest, MsAdpcmDecodesAsFfmpegAndWithinSoxsDecoder)
{
    Cache::CacheService buffers;
    const std::string path = makeWav("adpcm.wav", kStereoSource, "-c:a adpcm_ms");
    const auto file = open(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->audioFormatTag, 1);
    EXPECT_EQ(file->bitsPerSample, 16);
    EXPECT_EQ(file->channelCount, 2);
    const auto reference = ffmpegSamples(path, false);
    run("sox " + path + " -t s16 -e signed " + path + ".sox");
    const std::string soxBytes = TestSupport::readText(path + ".sox");
    std::vector<float> sox(soxBytes.size() / 2);
    for (std::size_t i = 0; i < sox.size(); ++i) {
        std::int16_t value = 0;
        std::memcpy(&value, soxBytes.data() + 2 * i, 2);
        sox[i] = static_cast<float>(value) / 32768.0f;
    }
    ASSERT_GT(sox.size(), 200000u);
    // 0, 1, 2 continue the decoder; 1 again and 0 after 2 restart it, inside a compressed block.
    for (std::int32_t block : {0, 1, 2, 1, 0, 2, 3}) {
        const auto audio = file->readAudio(block);
        expectBlockEquals(*audio, block, 44100, 2, reference, 0.0f);
        expectBlockEquals(*audio, block, 44100, 2, sox, 128.0f / 32768.0f);
    }
}

std::string patched(const std::string& bytes, std::size_t at, const std::string& with)
{
    std::string copy = bytes;
    copy.replace(at, with.size(), with);
    return copy;
}

// Files refused: no open, no crash; the crafted ones have their "fmt " cut or altered.
TEST(WaveFileReaderTest, RefusesWhatItCannotRead)
{
    const std::string s16 = TestSupport::readText(makeWav("base.wav", kMonoSource, "-c:a pcm_s16le -map_metadata -1 -fflags +bitexact"));
    const std::string s24 = TestSupport::readText(makeWav("base24.wav", kMonoSource, "-c:a pcm_s24le -fflags +bitexact"));
    ASSERT_EQ(s16.substr(12, 4), "fmt ");
    ASSERT_EQ(s24.substr(20, 2), std::string("\xFE\xFF", 2));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"u8.wav", TestSupport::readText(makeWav("u8.wav", kMonoSource, "-c:a pcm_u8"))},
        {"six.wav", TestSupport::readText(makeWav("six.wav", kStereoSource, "-ac 6 -c:a pcm_s16le"))},
        // Sub-format 2 (ADPCM) under the extensible tag.
        {"extensible-other.wav", patched(s24, 20 + 24, std::string("\x02\x00", 2))},
        // "fmt " of 12 bytes: shorter than the record.
        {"short-fmt.wav", patched(s16, 16, std::string("\x0C\x00\x00\x00", 4))},
        {"not-riff.wav", "RIFX" + s16.substr(4)},
        {"not-wave.wav", patched(s16, 8, "AVI ")},
        {"no-data.wav", s16.substr(0, 36)},
        {"zero-rate.wav", patched(s16, 24, std::string("\0\0\0\0\0\0\0\0", 8))},
        {"empty.wav", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder() / (std::string("refused-") + c.name);
        TestSupport::writeText(path, c.bytes);
        EXPECT_EQ(open(path.string()), nullptr);
    }
}

// Two files read at once share the one audio read buffer; each still gets its own samples.
TEST(WaveFileReaderTest, ConcurrentReadsOfTwoFilesGiveTheirOwnSamples)
{
    Cache::CacheService buffers;
    const std::string pcmPath = makeWav("both-pcm.wav", kStereoSource, "-c:a pcm_s16le");
    const std::string adpcmPath = makeWav("both-adpcm.wav", kStereoSource, "-c:a adpcm_ms");
    const auto pcm = open(pcmPath);
    const auto adpcm = open(adpcmPath);
    ASSERT_NE(pcm, nullptr);
    ASSERT_NE(adpcm, nullptr);
    const auto pcmReference = ffmpegSamples(pcmPath, false);
    const auto adpcmReference = ffmpegSamples(adpcmPath, false);
    const auto reader = [](const std::shared_ptr<Plugin::InputFile>& file, const std::vector<float>& reference) {
        for (int round = 0; round < 10; ++round) {
            for (std::int32_t block : {0, 1, 2}) {
                expectBlockEquals(*file->readAudio(block), block, 44100, 2, reference, 0.0f);
            }
        }
    };
    std::thread first(reader, pcm, std::cref(pcmReference));
    std::thread second(reader, adpcm, std::cref(adpcmReference));
    first.join();
    second.join();
}

}  // namespace
